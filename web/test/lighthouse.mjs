// Lighthouse's accessibility, best-practices and SEO scores of the production page (on our static
// server) and of the leaderboard page (on the play command's server), with the system's Chromium
// and Lighthouse's phone emulation. Figures only; a machine's screens, which Lighthouse cannot
// reach by an address, are audited by axe-core in the browser tests.
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { findChromium, startServer, startSlotsServer, productionDist } from './support.mjs';

const server = await startServer(productionDist);
const board = await startSlotsServer(undefined, productionDist);
const chrome = await chromeLauncher.launch({
  chromePath: findChromium(),
  chromeFlags: ['--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--mute-audio'],
});
try {
  const pages = [['the game', server.url], ['the leaderboard page', board.url + 'get/vantoric/webviewleaderboard/alltime/5000/someone']];
  for (const [name, url] of pages) {
    const result = await lighthouse(url, {
      port: chrome.port,
      output: 'json',
      logLevel: 'error',
      onlyCategories: ['accessibility', 'best-practices', 'seo'],
    });
    const { categories, audits } = result.lhr;
    for (const c of Object.values(categories)) {
      console.log(`lighthouse, ${name}: ${c.id} ${Math.round(c.score * 100)}`);
      for (const ref of c.auditRefs) {
        const a = audits[ref.id];
        if (ref.weight > 0 && a.score !== null && a.score < 1) console.log(`  failing: ${a.id} (${a.title}) ${a.explanation || ''} ${JSON.stringify((a.details && a.details.items) || []).slice(0, 300)}`);
      }
    }
  }
} finally {
  await chrome.kill();
  server.stop();
  board.stop();
}
