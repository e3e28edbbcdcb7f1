# Sweep, zoom and fade frames against their anchors: a memcpy of the same
# bytes and Qt's own scaled drawImage into the same rectangles.
ls_add_bench(NAME zoomfade_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/zoomfade_bench.cpp
             LIBS ls_trans Qt6::Gui)
