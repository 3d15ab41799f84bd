/* The rows of the tables that run the tool on a system of another ANSI code
   page (tables/codepage_NNNN.cpp), written once: each table gives them its
   code page, as each runs under one code page under Wine. */
#ifndef TESTS_SCENARIOS_CODEPAGES_H
#define TESTS_SCENARIOS_CODEPAGES_H

#include "tests/scenarios/scenario.h"

/* The tool in a folder named folderUtf8, which that code page can't write:
   the settings file is reached by its wide path, holds each key once as its
   Shift-JIS bytes, as the ANSI calls write them on any system, and the
   values read back. */
void SettingsKeepTheirBytes(UINT codePage, const char* folderUtf8);

/* Every text the tool shows reads back in UTF-16 as on a Japanese system:
   the caption, the template's texts, the labels the start-up writes, the
   layout button's two captions and the system menu's two entries. */
void TextsReadAsOnAJapaneseSystem(UINT codePage);

#endif
