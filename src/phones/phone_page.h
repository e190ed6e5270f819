#pragma once
// The phone's page and the viewer's, built into the program (page/ and viewer/, converted at build
// time by embed_page.cmake): the hub serves these and nothing else.
#include <span>
#include <string_view>

namespace phones {

struct PageFile {
  std::string_view path;  // "/index.html", "/phone.js", ...
  std::string_view type;  // its Content-Type
  std::string_view body;
  std::string_view gzipped;  // the same body, gzipped
  std::string_view tag;      // its ETag: changes with its content, quotes included
};

std::span<const PageFile> phonePage();
std::span<const PageFile> viewerPage();  // with the PC's font as font.js

}  // namespace phones
