// Lighthouse's accessibility, best-practices and SEO scores of the production page, on our static
// server and the system's Chromium, with its phone emulation. Figures only.
import lighthouse from 'lighthouse';
import * as chromeLauncher from 'chrome-launcher';
import { findChromium, startServer, productionDist } from './support.mjs';

const server = await startServer(productionDist);
const chrome = await chromeLauncher.launch({
  chromePath: findChromium(),
  chromeFlags: ['--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--mute-audio'],
});
try {
  const result = await lighthouse(server.url, {
    port: chrome.port,
    output: 'json',
    logLevel: 'error',
    onlyCategories: ['accessibility', 'best-practices', 'seo'],
  });
  const { categories, audits } = result.lhr;
  for (const c of Object.values(categories)) {
    console.log(`lighthouse ${c.id}: ${Math.round(c.score * 100)}`);
    for (const ref of c.auditRefs) {
      const a = audits[ref.id];
      if (ref.weight > 0 && a.score !== null && a.score < 1) console.log(`  failing: ${a.id} (${a.title})`);
    }
  }
} finally {
  await chrome.kill();
  server.stop();
}
