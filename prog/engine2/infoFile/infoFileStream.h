// The parser's reader: a C library text file read one character at a time with one character of push-back.
#pragma once
#include <stdio.h>

class InfoFileStream
{
public:
  explicit InfoFileStream(const char *fileName);
  ~InfoFileStream();
  InfoFileStream(const InfoFileStream &) = delete;
  InfoFileStream &operator=(const InfoFileStream &) = delete;

  bool isOpen() const { return file != nullptr; }
  // The next character, or EOF at the end.
  int get();
  void unget(int ch) { pushed = ch; }

private:
  FILE *file;
  int pushed = EOF;
};
