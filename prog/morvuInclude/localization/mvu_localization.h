// The localization table: every user-visible text of the game looked up by key in one global table, filled at
// start-up from the table files that the language's section of an INI-style configuration lists.
#pragma once

class CfgReader;

struct LocalizationEntry
{
  char *key;  // null for an entry no line filled
  char *text;
};

// Appends the entries of the files listed under the keys "1", "2", ... of the reader's selected section (up to
// the first number missing); false when a listed file could not be read. A key defined twice (neither empty nor
// beginning with '@') is the fatal error "Duplicate localization table entry '%s'".
bool load_localization(const CfgReader &reader);
// The first entry whose key equals the given one (case-sensitive), or null.
const LocalizationEntry *find_localization_entry(const char *key);
// The entry's text; the empty text for null.
const char *localization_entry_text(const LocalizationEntry *entry);
