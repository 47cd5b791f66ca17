# The fuzz_settings starting corpus: settings texts with the driver's "video" and "directx" values,
# written into the folder given as the last argument.
math(EXPR last "${CMAKE_ARGC} - 1")
set(dir "${CMAKE_ARGV${last}}")
file(WRITE ${dir}/windowed.blk "video{\n  windowed:b=yes\n  resolution:t=\"64x48\"\n}\n")
file(WRITE ${dir}/directx.blk "video{\n  resolution:t=\"80 60\"\n  screen_hz:i=60\n  bits16:b=no\n  texturelod:r=0\n  min_target_size:i=16\n}\ndirectx{\n  maxaa:i=4\n  rtarget_aa:b=yes\n  novsync:b=yes\n  vpmode:t=\"hardware\"\n  usewbuf:b=no\n  zbits_same_as_render:b=yes\n  limit_rtarget_size:b=yes\n}\n")
file(WRITE ${dir}/shader_model.blk "video{\n  resolution:t=\"32x32\"\n  sm:t=\"1.4\"\n}\ndirectx{\n  vpmode:t=\"software\"\n  maxaa:i=2147483647\n}\n")
file(WRITE ${dir}/adapter.blk "video{\n  resolution:t=\"32x32\"\n  adapter:t=\"4D565544-3344-0009-6433-64396F76676C\"\n}\ndirectx{\n  vpmode:t=\"mixed\"\n  backbuf_lockable:b=yes\n}\n")
