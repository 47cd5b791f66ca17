// DynString: a NUL-terminated text on a DynArray of characters (count = length + 1 when it owns
// storage), on string_allocator unless told otherwise. Appending, inserting, printf-style
// formatting with the "%~" extensions, prefix/suffix tests, search and in-place conversions.
#pragma once
#include <generic/mvu_dynArray.h>
#include <stdarg.h>

class DynString : public DynArray
{
public:
  explicit DynString(IAllocator *allocator = string_allocator);
  DynString(const char *text, IAllocator *allocator = string_allocator);
  DynString(const DynString &other); // on the other's allocator
  DynString &operator=(const DynString &other);
  ~DynString();

  // The text; the empty text when the string holds none.
  const char *str() const { return count > 0 ? static_cast<const char *>(data) : ""; }
  int length() const { return count > 0 ? count - 1 : 0; }

  // Positions below the length are kept (negative ones count as 0); any other means the end.
  // Null characters insert n blanks. Return the position, or -1 when storage could not grow.
  int insertChars(int position, const char *chars, int n);
  int appendChars(const char *chars, int n);
  int append(const char *text);

  // Replaces the contents by the formatted text; reserve is a first guess of the size in bytes.
  // Returns the length, or a negative value (the string then holds the empty text).
  int printf(int reserve, const char *format, ...);
  int vprintf(int reserve, const char *format, va_list args);
  // Formats and inserts at position (or appends); returns the formatted length or the failure value.
  int insertVPrintf(int position, int reserve, const char *format, va_list args);
  int appendPrintf(int reserve, const char *format, ...);

  DynString operator+(const DynString &other) const;
  void replaceBackslashes();
  DynString &toLower(); // 'A'..'Z' only
  bool startsWith(const char *text) const;
  bool endsWith(const char *text) const;
  // The first occurrence of text in start (or in this string's text); null when absent.
  const char *find(const char *text, const char *start = nullptr) const;

private:
  bool ensureTerminator();
  char *chars() const { return static_cast<char *>(data); }
};
