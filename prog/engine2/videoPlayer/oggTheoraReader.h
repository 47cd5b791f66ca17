// The Ogg and Theora side of a video player: the sync layer fed in 4096-byte reads, the packet
// stream of the first Theora stream, its three headers and the decoder. Knows nothing of textures.
#pragma once
#include <ogg/ogg.h>
#include <stdio.h>
#include <theora/theora.h>

class OggTheoraReader
{
public:
  OggTheoraReader();
  ~OggTheoraReader();
  OggTheoraReader(const OggTheoraReader &) = delete;
  OggTheoraReader &operator=(const OggTheoraReader &) = delete;

  // Takes the file and reads up to the first page after the stream headers. False when there is no
  // complete Theora stream or its picture is wider or higher than maxSide: the file is closed then.
  bool open(FILE *file, int maxSide);
  // Frees everything and closes the file.
  void close();
  bool isOpen() const { return file != nullptr; }

  const theora_info &info() const { return ti; }
  bool endOfFile() const { return eof; }

  // Takes one packet of the Theora stream, fed to the decoder when decode; false when none is buffered.
  bool takePacket(bool decode);
  // Reads 4096 bytes and feeds every complete page into the Theora stream.
  void readMore();
  // The last decoded picture: the planes and the frame's rectangle in them, clipped to the planes;
  // false until a frame has been decoded.
  struct Picture
  {
    yuv_buffer yuv;
    int x, y, width, height;
  };
  bool picture(Picture &out);
  // Back to the file's start with an empty packet stream.
  void rewind();

private:
  int readChunk();
  bool findTheoraStream();
  bool readHeaders();
  void feedBufferedPages();

  FILE *file = nullptr;
  ogg_sync_state sync;
  ogg_page page;
  ogg_stream_state stream;
  ogg_packet packet;
  theora_info ti;
  theora_comment tc;
  theora_state ts;
  int headers = 0; // 0 no Theora stream, 3 complete
  bool decoderMade = false;
  bool pictureReady = false; // a frame was decoded
  bool eof = false;
};
