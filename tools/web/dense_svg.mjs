// Denser text for the artwork's SVG drawings, drawing the same: a polygon's points become a path
// that steps from point to point. The steps of a shape repeat (a sparkle's eight points are four
// steps, each taken twice) where its absolute points do not, so the drawings compress to less.
//
// A browser reads path numbers as 32-bit floats and adds each step to the point before, so a step
// written as the decimal difference can land a float away from the polygon's own point, and a
// sharp tip drawn with analytic antialiasing shows it. Each step is therefore checked in that
// arithmetic and, where the difference misses, written with the digits that land exactly.
const f32 = Math.fround;

// The decimal text of b - a for decimal texts a and b, exact ("1.42", "-0.5", "3").
function difference(a, b) {
  const places = (s) => (s.includes('.') ? s.length - s.indexOf('.') - 1 : 0);
  const p = Math.max(places(a), places(b));
  const int = (s) => {
    const neg = s.startsWith('-');
    const [whole, frac = ''] = (neg ? s.slice(1) : s).split('.');
    const v = BigInt(whole + frac.padEnd(p, '0'));
    return neg ? -v : v;
  };
  let d = int(b) - int(a);
  const neg = d < 0n;
  if (neg) d = -d;
  let s = d.toString().padStart(p + 1, '0');
  if (p > 0) s = (s.slice(0, -p) + '.' + s.slice(-p)).replace(/\.?0+$/, '');
  return (neg ? '-' : '') + s;
}

// The text of a step from the point written fromText to the one written toText that lands on the
// latter's float: the decimal difference where it does, else the shortest decimal that does.
function stepText(fromText, toText) {
  const from = f32(Number(fromText)), to = f32(Number(toText));
  const lands = (t) => f32(from + f32(Number(t))) === to;
  const plain = difference(fromText, toText);
  if (lands(plain)) return plain;
  const exact = to - from; // both floats, near each other: exact in double
  const magnitude = Math.floor(Math.log10(Math.abs(exact)));
  for (let digits = 1; digits <= 12; digits++) {
    const unit = Math.pow(10, magnitude - digits + 1);
    const near = Math.round(exact / unit);
    for (const k of [near, near - 1, near + 1]) {
      const t = String(Number((k * unit).toPrecision(digits)));
      if (!/e/.test(t) && lands(t)) return t;
    }
  }
  return null;
}

const NUMBER = /^-?\d+(\.\d+)?$/;

// The path data of a polygon's points, or null where they are not plain pairs of numbers. A point
// that no step lands on exactly (a float too fine for the sum to reach) is given absolutely.
function polygonPath(points) {
  const v = points.trim().split(/[\s,]+/);
  if (v.length < 4 || v.length % 2 || !v.every((n) => NUMBER.test(n))) return null;
  let d = 'M' + v[0] + ' ' + v[1];
  let command = 'M';
  for (let i = 2; i < v.length; i += 2) {
    const dx = stepText(v[i - 2], v[i]), dy = stepText(v[i - 1], v[i + 1]);
    const [c, x, y] = dx !== null && dy !== null ? ['l', dx, dy] : ['L', v[i], v[i + 1]];
    // A number after another needs a space unless its minus sign separates them.
    const next = (t) => (t.startsWith('-') ? t : ' ' + t);
    d += (c === command ? next(x) : c + x) + next(y);
    command = c;
  }
  return d + 'z';
}

// The drawing with each polygon of plain points written as a path.
export function denseSvg(svg) {
  return svg.replace(/<polygon points='([^']*)'/g, (whole, points) => {
    const d = polygonPath(points);
    return d === null ? whole : "<path d='" + d + "'";
  });
}
