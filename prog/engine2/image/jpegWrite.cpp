// The JPEG writer on libjpeg. Library errors jump back here; the C library's setjmp rules hold, so
// nothing with a destructor is made between the setjmp and the end of compression.
#include "checkedFile.h"
#include <image/mvu_image.h>
#include <memory/mvu_mem.h>
#include <setjmp.h>
#include <stdio.h>
#include <jpeglib.h>

namespace
{
enum
{
  OUT_BUFFER_SIZE = 4096,
};

// `std` has to stay the first member: the library hands back only a pointer to it, and jump_back()
// casts that to the whole struct.
struct JumpingErrors
{
  jpeg_error_mgr std;
  jmp_buf back;
};

// libjpeg requires that error_exit does not return. The jump makes the setjmp in compress() return
// 1, which leads to its clean-up branch.
[[noreturn]] void jump_back(j_common_ptr cinfo)
{
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text); // the text is dropped: the writer answers false
  longjmp(reinterpret_cast<JumpingErrors *>(cinfo->err)->back, 1);
}

// `pub` has to stay first, for the cast in destination_of().
struct FileDestination
{
  jpeg_destination_mgr pub;
  CheckedFile *file;
  JOCTET *buffer;
};

FileDestination *destination_of(j_compress_ptr cinfo) { return reinterpret_cast<FileDestination *>(cinfo->dest); }

void init_destination(j_compress_ptr cinfo)
{
  FileDestination *d = destination_of(cinfo);
  // Taken from the image pool, so the library frees it with the compressor and no code here has
  // to.
  d->buffer = static_cast<JOCTET *>((*cinfo->mem->alloc_small)(j_common_ptr(cinfo), JPOOL_IMAGE, OUT_BUFFER_SIZE));
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = OUT_BUFFER_SIZE;
}

boolean empty_output_buffer(j_compress_ptr cinfo)
{
  FileDestination *d = destination_of(cinfo);
  // The whole buffer is written whatever free_in_buffer says, as libjpeg asks of this callback. A
  // failed write does not stop compression; CheckedFile remembers it until close().
  d->file->write(d->buffer, OUT_BUFFER_SIZE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = OUT_BUFFER_SIZE;
  return TRUE;
}

void term_destination(j_compress_ptr cinfo)
{
  FileDestination *d = destination_of(cinfo);
  // Only the used part is left to write: with 4000 bytes free, that is 96.
  d->file->write(d->buffer, int(OUT_BUFFER_SIZE - d->pub.free_in_buffer));
}

void to_rgb(const uint8_t *bgra, uint8_t *rgb, int width)
{
  for (int x = 0; x < width; x++, bgra += 4, rgb += 3)
  {
    rgb[0] = bgra[2];
    rgb[1] = bgra[1];
    rgb[2] = bgra[0];
  }
}

// Plain C data only: a library error longjmps out of the middle of it.
bool compress(CheckedFile &file, const uint8_t *pixels, int width, int height, int stride, int quality, uint8_t *row)
{
  jpeg_compress_struct cinfo;
  JumpingErrors errors;
  FileDestination dest;
  // The error manager and the jump target are set up before jpeg_create_compress(), since that
  // call can already report an error.
  cinfo.err = jpeg_std_error(&errors.std);
  errors.std.error_exit = jump_back;
  if (setjmp(errors.back))
  {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  dest.pub.init_destination = init_destination;
  dest.pub.empty_output_buffer = empty_output_buffer;
  dest.pub.term_destination = term_destination;
  dest.file = &file;
  cinfo.dest = &dest.pub;

  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set first; they also overwrite the other
  // parameters, so the settings below must come after.
  jpeg_set_defaults(&cinfo);
  cinfo.data_precision = 8;
  cinfo.arith_code = FALSE;
  cinfo.optimize_coding = FALSE;
  cinfo.CCIR601_sampling = FALSE;
  // TRUE limits the quantisation tables to baseline range, even at low quality.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_default_colorspace(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < height; y++)
  {
    to_rgb(pixels + ptrdiff_t(y) * stride, row, width);
    JSAMPROW line = row;
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}
} // namespace

bool save_jpeg32(const void *pixels, int width, int height, int stride, int quality, const char *path)
{
  if (!pixels)
    return false;
  CheckedFile file(path);
  if (!file.isOpen())
    return false;
  // The row is allocated out here so that a jump out of the library cannot leak it. A negative
  // width counts as 0, which keeps the size from wrapping.
  auto *row = static_cast<uint8_t *>(main_allocator->alloc(size_t(width > 0 ? width : 0) * 3));
  bool ok = compress(file, static_cast<const uint8_t *>(pixels), width, height, stride, quality, row);
  main_allocator->free(row);
  // close() comes first so that the final flush runs even after a failed compression; success
  // needs both.
  return file.close() && ok;
}
