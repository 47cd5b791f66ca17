# The fuzz_waterParams starting corpus: game-parameter texts with a "water" block, written into the
# folder given as the last argument.
math(EXPR last "${CMAKE_ARGC} - 1")
set(dir "${CMAKE_ARGV${last}}")
file(WRITE ${dir}/defaults.blk "water{}\n")
file(WRITE ${dir}/layers.blk "water{\n  layerSize1:p2=7, -60\n  layerSpeed1:p2=0.09, -0.8\n  waveSize2:p2=1, 2\n  waveDir2:r=90\n  waveSpeed3:p2=0.3, 0\n}\n")
file(WRITE ${dir}/foam.blk "water{\n  foamSize:p2=1, 1\n  foamDir:r=30\n  foamSpeed:p2=0.5, 0\n  amplitudeSize:p2=30, 30\n  reflectionBumpScale:p2=1, 10\n  objectToSceenRatio:r=0.05\n}\nother{ x:i=1 }\n")
file(WRITE ${dir}/zeros.blk "water{\n  layerSize2:p2=0, 5\n  waveSize4:p2=1, 0\n  amplitudeSize:p2=0, 0\n}\n")
