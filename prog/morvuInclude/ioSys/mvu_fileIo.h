// Load and save streams over C-library files opened through the search folders.
// FileLoadStream / FileSaveStream borrow an open file; the Named ones open and close it themselves.
#pragma once
#include <ioSys/mvu_genIo.h>
#include <cstdio>
#include <string>

class FileLoadStream : public LoadStreamBase
{
public:
  explicit FileLoadStream(FILE *f = nullptr) : file(f) {}
  void read(void *ptr, int n) override;
  int readUpTo(void *ptr, int n) override;
  int tell() override;
  void seekAbsolute(int pos) override;
  void seekRelative(int ofs) override;

  FILE *fileHandle() const { return file; }
  void close();

protected:
  FILE *file;
  // Named on standard error when a read fails; empty for a borrowed file.
  std::string fileName;
};

// A missing file leaves the stream without a file; callers test fileHandle() before reading.
class NamedFileLoadStream : public FileLoadStream
{
public:
  explicit NamedFileLoadStream(const char *name);
  ~NamedFileLoadStream() override { close(); }
};

class FileSaveStream : public SaveStreamBase
{
public:
  explicit FileSaveStream(FILE *f = nullptr) : file(f) {}
  void write(const void *ptr, int n) override;
  int tell() override;
  void seekAbsolute(int pos) override;
  void seekFromEnd(int ofs) override;

  FILE *fileHandle() const { return file; }
  void close();

protected:
  FILE *file;
};

// Created in the first search folder where the open succeeds.
class NamedFileSaveStream : public FileSaveStream
{
public:
  explicit NamedFileSaveStream(const char *name);
  ~NamedFileSaveStream() override { close(); }
};
