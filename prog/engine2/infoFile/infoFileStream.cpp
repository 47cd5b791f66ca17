#include "infoFileStream.h"

#include <win32/w32_file.h>

InfoFileStream::InfoFileStream(const char *fileName) : file(w32_fopen(fileName, "r")) {}

InfoFileStream::~InfoFileStream()
{
  if (file)
    fclose(file);
}

int InfoFileStream::get()
{
  if (pushed != EOF)
  {
    int ch = pushed;
    pushed = EOF;
    return ch;
  }
  return file ? fgetc(file) : EOF;
}
