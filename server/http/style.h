/*
 * Compiles the look of the web pages into the program as two constant texts, so nothing is read
 * from disk for them. The style sheet names its palette in :root and refers to it with var(), but
 * translucent tints spell the colour out again: rgba(255,138,61,.5) is --accent #ff8a3d, and
 * rgba(20,16,31,.7) is --bg #14101f. The SVG icon repeats --bg, --accent and --accent2 as hex
 * values, because an image served on its own cannot see the page's variables. A change to the
 * palette therefore has to be carried to those copies by hand.
 */
#pragma once
// The one style sheet of the pages, served as /style.css.

namespace zorvik::server {

// The raw string runs to its closing css delimiter, so quotes and brackets inside need no
// escaping. Order matters where selectors weigh the same: the td.when rule must follow the
// .reports first-row reset to stay muted in that row, and the media block comes last so that its
// h1 and main rules win. The reset undoes the highlight that tbody tr:first-child td gives a
// table's top row. In the media query, 30rem counts from the browser's default font size (480px at
// 16px), not from the 17px set on html. Main's flex: 1 keeps the footer at the bottom of short
// pages.
inline constexpr const char* kStyleSheet = R"css(
:root { --bg: #14101f; --panel: #1f1a30; --line: #342c4d; --text: #ece8f5; --muted: #a59cbf;
        --accent: #ff8a3d; --accent2: #5fd3c7; --bad: #ff5d73; }
* { box-sizing: border-box; }
html { font-size: 17px; }
body { margin: 0; background: radial-gradient(ellipse at top, #2a1f47 0%, var(--bg) 60%) fixed;
       color: var(--text); font-family: system-ui, -apple-system, "Segoe UI", Roboto, sans-serif;
       line-height: 1.5; min-height: 100vh; display: flex; flex-direction: column; }
header { display: flex; align-items: center; justify-content: space-between; gap: 1rem;
         padding: .8rem 1.2rem; border-bottom: 1px solid var(--line); background: rgba(20,16,31,.7); }
.brand { font-weight: 800; font-size: 1.4rem; letter-spacing: .06em; text-transform: uppercase;
         color: var(--accent); text-decoration: none; text-shadow: 0 0 12px rgba(255,138,61,.5); }
nav { display: flex; align-items: center; gap: .9rem; flex-wrap: wrap; }
nav a, .link { color: var(--accent2); text-decoration: none; font: inherit; }
.who { color: var(--muted); }
main { width: 100%; max-width: 58rem; margin: 0 auto; padding: 1.2rem; flex: 1; }
h1 { font-size: 1.8rem; margin: .4rem 0 1rem; }
h2 { font-size: 1.15rem; margin: 0 0 .6rem; color: var(--accent2); }
.lead { color: var(--muted); margin-top: 0; }
.lists { display: grid; grid-template-columns: repeat(auto-fit, minmax(17rem, 1fr)); gap: 1rem; }
section > p:first-child { margin-top: 0; }
section { background: var(--panel); border: 1px solid var(--line); border-radius: 12px; padding: 1rem 1.1rem; }
.card { max-width: 28rem; margin-bottom: 1rem; }
table { width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
th, td { padding: .35rem .4rem; text-align: left; border-bottom: 1px solid var(--line); }
th { color: var(--muted); font-weight: 600; font-size: .85rem; text-transform: uppercase; }
tbody tr:first-child td { color: var(--accent); font-weight: 700; }
.rank { width: 2.2rem; color: var(--muted); }
.score { text-align: right; }
.date { color: var(--muted); font-size: .85rem; white-space: nowrap; }
.empty { color: var(--muted); font-style: italic; }
.watch { white-space: nowrap; text-align: right; }
.reports { margin-bottom: 1rem; }
.reports tbody tr:first-child td { color: inherit; font-weight: 400; }
.reports tbody tr td.when { color: var(--muted); font-size: .85rem; white-space: nowrap; }
.reports .verdict.verified { color: var(--accent2); }
.reports .verdict.pending, .reports .verdict.unverified { color: var(--muted); }
.reports .verdict.mismatch, .reports .verdict.refused { color: var(--bad); }
form { display: flex; flex-direction: column; gap: .8rem; }
form.inline { display: inline; }
label { display: flex; flex-direction: column; gap: .25rem; font-size: .9rem; color: var(--muted); }
input { font: inherit; padding: .55rem .7rem; border-radius: 8px; border: 1px solid var(--line);
        background: #120e1d; color: var(--text); }
input:focus { outline: 2px solid var(--accent2); border-color: transparent; }
button { font: inherit; font-weight: 700; padding: .6rem 1rem; border: 0; border-radius: 8px; cursor: pointer;
         background: var(--accent); color: #1b1208; }
button.link { background: none; padding: 0; font-weight: 400; color: var(--accent2); }
button.danger { background: var(--bad); color: #fff; }
.notice { background: rgba(95,211,199,.12); border-left: 4px solid var(--accent2); padding: .6rem .8rem;
          border-radius: 6px; }
.notice.error { background: rgba(255,93,115,.12); border-color: var(--bad); }
.small { font-size: .85rem; color: var(--muted); }
.field-error { color: var(--bad); font-size: .85rem; }
input[aria-invalid="true"] { border-color: var(--bad); }
.play { margin: 0 0 1rem; }
a.button { display: inline-block; font-weight: 700; padding: .6rem 1rem; border-radius: 8px;
           background: var(--accent); color: #1b1208; text-decoration: none; }
.downloads { list-style: none; padding: 0; display: flex; flex-direction: column; gap: .8rem; }
a { color: var(--accent2); }
details summary { cursor: pointer; color: var(--muted); margin-top: .6rem; }
pre { background: #120e1d; padding: .6rem; border-radius: 8px; overflow-x: auto; }
footer { text-align: center; color: var(--muted); font-size: .8rem; padding: 1rem; }
@media (max-width: 30rem) { html { font-size: 16px; } main { padding: .8rem; } h1 { font-size: 1.45rem; }
  .date, .time { display: none; } }
)css";

// A cocktail glass in the brand colour.
inline constexpr const char* kFavicon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\">"
    "<rect width=\"32\" height=\"32\" rx=\"7\" fill=\"#14101f\"/>"
    "<path d=\"M7 8h18l-9 10z\" fill=\"#ff8a3d\"/><path d=\"M16 18v7M11 26h10\" stroke=\"#5fd3c7\" "
    "stroke-width=\"2.2\" stroke-linecap=\"round\"/><circle cx=\"22\" cy=\"7\" r=\"2.4\" "
    "fill=\"#5fd3c7\"/></svg>";

}  // namespace zorvik::server
