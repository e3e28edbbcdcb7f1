# Decoding and composing one picture item into a 1920x1080 composite against
# vipsthumbnail on the same files (time and peak memory), and the background
# styles. The bench makes its large test pictures itself with ImageMagick.
ls_add_bench(NAME show_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/show_bench.cpp LIBS ls_show ls_wallpaper PNG::PNG)
