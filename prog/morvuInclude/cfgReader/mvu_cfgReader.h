// CfgReader: INI-style ".cfg" text held in memory as named sections of key/value entries sorted by key, one
// section selected at a time, and typed getters with a default for every missing key. Older configuration
// files use it (config/localization.cfg among them); it reads no DataBlock and writes nothing.
#pragma once
#include <generic/mvu_dynArray.h>
#include <math/mvu_math3d.h>
#include <util/mvu_string.h>

class CfgReader
{
public:
  struct Entry
  {
    char *key;   // on string_allocator
    char *value; // on string_allocator
  };

  // A named set of entries; one made with a null name is an empty parameter set answering its defaults.
  struct Section
  {
    char *name;       // on string_allocator, null for a section made by code
    DynArray entries; // Entry, on main_allocator, sorted by key without regard to case after every parse

    Section();
    void clear();

    // The text belongs to the reader: valid until it is cleared or reloaded.
    const char *getStr(const char *key, const char *def) const;
    bool getBool(const char *key, bool def) const;
    int getInt(const char *key, int def) const;
    float getReal(const char *key, float def) const;
    Point2 getPoint2(const char *key, const Point2 &def) const;
    Point3 getPoint3(const char *key, const Point3 &def) const;
    Point4 getPoint4(const char *key, const Point4 &def) const;
  };

  CfgReader();
  CfgReader(const char *fileName, const char *sectionName);
  ~CfgReader();
  CfgReader(const CfgReader &) = delete;
  CfgReader &operator=(const CfgReader &) = delete;

  // Loads with clearing and selects the section; false for an unreadable file or a missing section.
  bool openAndSelect(const char *fileName, const char *sectionName);
  // The file of the same name (without regard to case) as the last one loaded is not read again: the selection
  // is only cleared. False when the file cannot be opened or is read short.
  bool loadFile(const char *fileName, bool clearFirst);
  // Adds the text's sections and entries; false only for a null text. The selection stays.
  bool parse(const char *text, bool clearFirst);
  bool parseAndSelect(const char *text, const char *sectionName);
  bool selectSection(const char *sectionName);
  void clear();

  // Getters of the selected section (the defaults when none is selected).
  const char *getStr(const char *key, const char *def) const { return currentSection().getStr(key, def); }
  bool getBool(const char *key, bool def) const { return currentSection().getBool(key, def); }
  int getInt(const char *key, int def) const { return currentSection().getInt(key, def); }
  float getReal(const char *key, float def) const { return currentSection().getReal(key, def); }
  E3DCOLOR getColor(const char *key, E3DCOLOR def) const;
  Point3 getPoint3(const char *key, const Point3 &def) const { return currentSection().getPoint3(key, def); }
  Point4 getPoint4(const char *key, const Point4 &def) const { return currentSection().getPoint4(key, def); }

  // The selected section, or a shared empty one.
  const Section &currentSection() const;
  int sectionCount() const { return sections.count; }
  const Section &section(int index) const { return static_cast<const Section *>(sections.data)[index]; }

private:
  DynArray sections; // Section, on main_allocator, in order of first appearance
  int selected;
  DynString fileName;
  int includeCount;

  int findSection(const char *name) const;
  Section *addSection(const char *name, int length);
  void parseLine(char *line, Section *&current);
  void setEntry(Section &section, const char *key, const char *value);
};
