#pragma once
// The script of the HTML page. The page holds its tree's markup in a <noscript>: where scripts
// run, the parser keeps that markup as one text rather than as elements, so that a page of a
// million nodes costs the browser the nodes it shows and no more; the script shows the top-level
// nodes at once and a branch's children when it is first opened, each list's items cut from the
// markup as they are written there, escaped. Where scripts do not run, the same markup is the
// page's tree, whose branches open as disclosures (<details> and <summary>) without a script.
// Either way a branch is the same <details> with its <summary>, which a screen reader announces
// as a disclosure, expanded or collapsed.
//
// It finds each list of the markup by its <ul> and the </ul> that closes it, and the list after
// it, so that opening a branch reads only its own items: no text in the markup holds a "<" or
// ">" of its own, so that "ul>" ends those tags and nothing else, and one search for it is
// quicker than a regular expression. A branch's list is left empty, marked with its number,
// until it is filled: on the click that opens the branch, before it opens, so that it opens with
// its children shown, or when the branch opens otherwise. The script holds no "</script", "<!--"
// or address.

#include <string_view>

namespace pathtree::converter {

inline constexpr std::string_view kPageScript = R"js((() => {
  const source = document.currentScript.previousElementSibling;
  const text = source.textContent;
  const starts = [], ends = [], next = [], open = [];
  for (let at = text.indexOf("ul>"); at >= 0; at = text.indexOf("ul>", at + 3)) {
    if (text[at - 1] === "/") {
      const list = open.pop();
      ends[list] = at - 2;
      next[list] = starts.length;
    } else {
      open.push(starts.length);
      starts.push(at - 1);
    }
  }
  const items = (list) => {
    let html = "", from = starts[list] + 4;
    for (let inner = list + 1; inner < starts.length && starts[inner] < ends[list]; inner = next[inner]) {
      html += text.slice(from, starts[inner]) + '<ul data-list="' + inner + '">';
      from = ends[inner];
    }
    return html + text.slice(from, ends[list]);
  };
  const fill = (details) => {
    const list = details.querySelector(":scope > ul[data-list]");
    if (!list) return;
    list.innerHTML = items(Number(list.dataset.list));
    list.removeAttribute("data-list");
  };
  const tree = document.createElement("ul");
  tree.innerHTML = items(0);
  source.replaceWith(tree);
  document.addEventListener("click", (event) => {
    const summary = event.target.closest("summary");
    if (summary) fill(summary.parentElement);
  }, true);
  document.addEventListener("toggle", (event) => { if (event.target.open) fill(event.target); }, true);
})();
)js";

}  // namespace pathtree::converter
