// Helpers of the DataBlock tests: texts in, written text out.
#pragma once
#include <dataBlock/mvu_dataBlock.h>
#include <ioSys/mvu_memIo.h>
#include <string>

// The block as the text writer writes it, with CR LF shown as "\n".
inline std::string written(const DataBlock &blk)
{
  MemorySaveStream cwr;
  blk.saveText(cwr, 0);
  std::string s(cwr.bytes().begin(), cwr.bytes().end());
  std::string out;
  for (size_t i = 0; i < s.size(); i++)
    if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'))
      out += s[i];
  return out;
}

inline std::string parsed(const std::string &text, const char *filename = nullptr)
{
  DataBlock blk;
  blk.loadTextCopy(text.data(), int(text.size()), filename);
  return written(blk);
}
