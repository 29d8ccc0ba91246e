# The library's sources, for its own build and for the bare ports' builds,
# which compile the same files freestanding.
set(KORVEL_CORE_SOURCES
  cp437.cpp
  dialog_checklist.cpp
  dialog_form.cpp
  dialog_gauge.cpp
  dialog_input.cpp
  dialog_list.cpp
  dialog_radiolist.cpp
  dialog_send.cpp
  dialog_textview.cpp
  field_edit.cpp
  list_view.cpp
  mmalloc.cpp
  rxtx.cpp
  rxtx_keys.cpp
  rxtx_line.cpp
  tx_track.cpp
  seam.cpp
  userint_app.cpp
  userint_dialog.cpp
  userint_frame.cpp
  userint_menu.cpp
  userint_render.cpp
  userint_screen.cpp
  userint_text.cpp
  userint_window.cpp)
list(TRANSFORM KORVEL_CORE_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
