// The house-ad client: full-screen interstitials and a rewarded "video" made from the game's own
// artwork (its machines), with the notices an ad network gives: dismissed for an interstitial;
// started, rewarded and closed for a video. Nothing is fetched from elsewhere.
export const SlotsAds = (() => {
  const CLOSE_DELAY_MS = 3000;  // the interstitial's close button appears after this
  const VIDEO_MS = 15000;       // the rewarded video's length

  let notify = () => {};   // (notice) -> the game
  let pictureUrl = () => null; // (picture id) -> an image address for the creative
  let machines = [];       // [{title, icon}] picture ids of the game's machines
  let interLoaded = false, videoLoaded = false;
  let open = null;         // the overlay on screen
  let lastCreative = -1;

  function configure(options) {
    notify = options.notify;
    pictureUrl = options.pictureUrl;
    machines = options.machines || [];
  }

  function pickCreative() {
    if (!machines.length) return null;
    lastCreative = (lastCreative + 1 + Math.floor(Math.random() * machines.length)) % machines.length;
    return machines[lastCreative];
  }

  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text) e.textContent = text;
    return e;
  }

  function creativeCard(creative) {
    const card = el('div', 'ad-card');
    if (creative) {
      for (const id of [creative.title, creative.icon]) {
        const url = id && pictureUrl(id);
        if (!url) continue;
        const img = el('img', 'ad-art');
        img.alt = '';
        img.src = url;
        card.appendChild(img);
      }
    }
    card.appendChild(el('p', 'ad-line', 'Twelve machines. One big win away.'));
    card.appendChild(el('p', 'ad-small', 'Play credits only \u2014 no purchase, no prizes of value.'));
    return card;
  }

  // The overlay is a modal dialog named by its badge. It takes the focus, and gives it back on
  // closing to where it was.
  function overlay(kind) {
    const o = el('div', 'ad-overlay ad-' + kind);
    o.setAttribute('role', 'dialog');
    o.setAttribute('aria-modal', 'true');
    o.tabIndex = -1;
    const badge = el('div', 'ad-badge', kind === 'video' ? 'REWARDED VIDEO' : 'HOUSE AD');
    badge.id = 'ad-badge-' + kind;
    o.setAttribute('aria-labelledby', badge.id);
    o.appendChild(badge);
    o.returnFocus = document.activeElement;
    document.body.appendChild(o);
    o.focus();
    return o;
  }

  function close(o) {
    if (open === o) open = null;
    clearInterval(o.ticker);
    clearTimeout(o.timer);
    const back = o.returnFocus;
    o.remove();
    if (back && back !== document.body && back.isConnected && typeof back.focus === 'function') {
      // The controls were out of reach under the ad; the page's next check of them puts them back
      // out of reach if something else covers them still.
      const covered = back.closest('[inert]');
      if (covered) covered.inert = false;
      back.focus();
    }
  }

  function showInterstitial() {
    if (!interLoaded || open) return false;
    interLoaded = false;
    const o = overlay('interstitial');
    o.appendChild(creativeCard(pickCreative()));
    const btn = el('button', 'ad-close', '\u2715');
    btn.setAttribute('aria-label', 'Close ad');
    btn.hidden = true;
    btn.addEventListener('click', (e) => {
      e.stopPropagation();
      close(o);
      notify('dismissed');
    });
    o.appendChild(btn);
    o.timer = setTimeout(() => { btn.hidden = false; }, CLOSE_DELAY_MS);
    open = o;
    return true;
  }

  function showVideo() {
    if (!videoLoaded || open) return false;
    videoLoaded = false;
    const o = overlay('video');
    const stage = el('div', 'ad-screen');
    const creative = pickCreative();
    stage.appendChild(creativeCard(creative));
    o.appendChild(stage);
    const count = el('div', 'ad-countdown');
    o.appendChild(count);
    const btn = el('button', 'ad-close ad-close-video', '\u2715');
    btn.setAttribute('aria-label', 'Close video');
    o.appendChild(btn);
    const began = performance.now();
    let rewarded = false;
    const tick = () => {
      const left = Math.max(0, Math.ceil((VIDEO_MS - (performance.now() - began)) / 1000));
      if (!rewarded && left <= 0) {
        rewarded = true;
        o.classList.add('ad-done');
        notify('rewarded');
      }
      count.textContent = rewarded ? 'Reward earned! Close to collect.' : 'Reward in ' + left + ' s';
    };
    btn.addEventListener('click', (e) => {
      e.stopPropagation();
      close(o);
      notify('closed');
    });
    open = o;
    notify('started');
    tick();
    o.ticker = setInterval(tick, 250);
    return true;
  }

  return {
    configure,
    supported: () => true,
    initialise() {},
    loadInterstitial() { interLoaded = true; },
    showInterstitial,
    loadVideo() { videoLoaded = true; },
    showVideo,
    isOpen: () => open !== null,
    // For tests: what is on screen ("interstitial", "video" or "").
    showing: () => (open ? (open.classList.contains('ad-video') ? 'video' : 'interstitial') : ''),
  };
})();
