// The overview page's HTML with its style and script inline, made at build
// time from src/page/assets/ by cmake/embed_page.cmake.
#pragma once

namespace tarven {

// The page, with the markers @@COAST@@ (the coastlines' path data) and
// @@DATA@@ (the JSON document of the rows) left to fill, once each.
extern const char* const kOverviewTemplate;

// The base64 SHA-256 hashes of the page's script and style, which its
// Content-Security-Policy names.
extern const char* const kOverviewScriptHash;
extern const char* const kOverviewStyleHash;

}  // namespace tarven
