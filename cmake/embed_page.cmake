# Writes OUTPUT, the definition of tarven::kOverviewTemplate: the overview
# page of PAGE_DIR/overview.html with the style of overview.css and the
# scripts of PAGE_SCRIPTS (in PAGE_DIR, joined in that order into one
# function) put inline, and the SHA-256 hashes of both, which the page's
# Content-Security-Policy names as the only style and script it may run.
# The markers @@COAST@@ and @@DATA@@ are left for the page writer.
file(READ ${PAGE_DIR}/overview.html page)
file(READ ${PAGE_DIR}/overview.css style)
# The scripts run in one function of their own, so that nothing they
# declare is seen outside.
set(script "(() => {\n'use strict';\n")
foreach(name IN LISTS PAGE_SCRIPTS)
  file(READ ${PAGE_DIR}/${name} part)
  string(APPEND script "${part}")
endforeach()
string(APPEND script "})();\n")

# Neither may end its element early.
function(refuse text word)
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "${word}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the overview page's style or script holds \"${word}\"")
  endif()
endfunction()
refuse("${style}" "</style")
refuse("${script}" "</script")
refuse("${script}" "<!--")

# The base64 text of a hash given in hexadecimal digits.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" n)
  set(result "")
  set(i 0)
  while(i LESS n)
    math(EXPR left "${n} - ${i}")
    if(left GREATER_EQUAL 6)
      string(SUBSTRING "${hex}" ${i} 6 group)
      set(chars 4)
    elseif(left EQUAL 4)
      string(SUBSTRING "${hex}" ${i} 4 group)
      string(APPEND group "00")
      set(chars 3)
    else()
      string(SUBSTRING "${hex}" ${i} 2 group)
      string(APPEND group "0000")
      set(chars 2)
    endif()
    math(EXPR v "0x${group}")
    set(k 0)
    foreach(shift 18 12 6 0)
      if(k LESS chars)
        math(EXPR index "(${v} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 c)
        string(APPEND result "${c}")
      else()
        string(APPEND result "=")
      endif()
      math(EXPR k "${k} + 1")
    endforeach()
    math(EXPR i "${i} + 6")
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

string(SHA256 style_hex "${style}")
string(SHA256 script_hex "${script}")
hex_to_base64(${style_hex} style_hash)
hex_to_base64(${script_hex} script_hash)
string(REPLACE "@@STYLE_HASH@@" "${style_hash}" page "${page}")
string(REPLACE "@@SCRIPT_HASH@@" "${script_hash}" page "${page}")
string(REPLACE "@@STYLE@@" "${style}" page "${page}")
string(REPLACE "@@SCRIPT@@" "${script}" page "${page}")

string(FIND "${page}" ")tarven_page\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "the overview page holds the end of its C++ literal")
endif()
set(text "// Made by cmake/embed_page.cmake at build time from src/page/assets/.
#include \"page/page_assets.h\"

const char* const tarven::kOverviewTemplate = R\"tarven_page(${page})tarven_page\";
const char* const tarven::kOverviewScriptHash = \"${script_hash}\";
const char* const tarven::kOverviewStyleHash = \"${style_hash}\";
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUTPUT} "${text}")
