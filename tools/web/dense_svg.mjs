// Denser text for the artwork's SVG drawings, drawing the same: a polygon's points become a path
// that steps from point to point. The steps of a shape repeat (a sparkle's eight points are four
// steps, each taken twice), where its absolute points do not, so the drawings compress to less.
// The steps are exact in decimal: each point is where the original puts it, to the digit.

// The decimal text of a, b as integers over one power of ten, and that power.
function scaled(a, b) {
  const places = (s) => (s.includes('.') ? s.length - s.indexOf('.') - 1 : 0);
  const p = Math.max(places(a), places(b));
  const int = (s) => {
    const neg = s.startsWith('-');
    const [whole, frac = ''] = (neg ? s.slice(1) : s).split('.');
    const v = BigInt(whole + frac.padEnd(p, '0'));
    return neg ? -v : v;
  };
  return [int(a), int(b), p];
}

// b - a in decimal, as short as it goes ("1.42", "-0.5", "3").
function step(a, b) {
  const [x, y, p] = scaled(a, b);
  let d = y - x;
  const neg = d < 0n;
  if (neg) d = -d;
  let s = d.toString().padStart(p + 1, '0');
  if (p > 0) s = (s.slice(0, -p) + '.' + s.slice(-p)).replace(/\.?0+$/, '');
  return (neg ? '-' : '') + s;
}

const NUMBER = /^-?\d+(\.\d+)?$/;

// The path data of a polygon's points, or null where they are not plain pairs of numbers.
function polygonPath(points) {
  const v = points.trim().split(/[\s,]+/);
  if (v.length < 4 || v.length % 2 || !v.every((n) => NUMBER.test(n))) return null;
  let d = 'M' + v[0] + ' ' + v[1];
  const steps = [];
  for (let i = 2; i < v.length; i += 2) steps.push(step(v[i - 2], v[i]), step(v[i - 1], v[i + 1]));
  // A minus sign separates two numbers by itself.
  d += 'l' + steps.join(' ').replace(/ -/g, '-') + 'z';
  return d;
}

export function denseSvg(svg) {
  return svg.replace(/<polygon points='([^']*)'/g, (whole, points) => {
    const d = polygonPath(points);
    return d === null ? whole : "<path d='" + d + "'";
  });
}
