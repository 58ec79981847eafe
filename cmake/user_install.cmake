# Run by `make install` (a per-user install): the menu entry, the icon and the manual
# page in the user's data folder, and the launcher ~/.local/bin/varnok. Given
# VARNOK_ICON_PNG and VARNOK_MAN_PAGE by the install rules in src/CMakeLists.txt.
if(DEFINED ENV{XDG_DATA_HOME} AND NOT "$ENV{XDG_DATA_HOME}" STREQUAL "")
  set(data "$ENV{XDG_DATA_HOME}")
else()
  set(data "$ENV{HOME}/.local/share")
endif()
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(entry "${data}/applications/varnok.desktop")
set(icon "${data}/icons/hicolor/64x64/apps/varnok.png")
file(INSTALL "${VARNOK_ICON_PNG}" DESTINATION "${data}/icons/hicolor/64x64/apps"
     RENAME varnok.png)
file(INSTALL "${VARNOK_MAN_PAGE}" DESTINATION "${data}/man/man1")
message(STATUS "Installing: ${entry}")
file(WRITE "${entry}" "[Desktop Entry]
Type=Application
Name=Varnok
Comment=Click the mouse by itself: at an interval, as macros, on a schedule
Exec=\"${prefix}/varnok\"
Path=${prefix}
Icon=${icon}
Terminal=false
Categories=Utility;
")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
# The command "varnok" on the user's PATH (~/.local/bin, on PATH in Debian's default
# profile when it exists; man then finds the page in ~/.local/share/man from there): a
# launcher that starts the program by its own path, so that its settings stay beside
# it. A file of another program's in its place is left alone.
set(bin "$ENV{HOME}/.local/bin")
set(launcher "${bin}/varnok")
set(mark "# varnok launcher, written by make install")
set(ours TRUE)
if(IS_SYMLINK "${launcher}" OR IS_DIRECTORY "${launcher}")
  set(ours FALSE)
elseif(EXISTS "${launcher}")
  file(STRINGS "${launcher}" second LIMIT_COUNT 2)
  list(LENGTH second n)
  if(n LESS 2)
    set(ours FALSE)
  else()
    list(GET second 1 line)
    if(NOT line STREQUAL mark)
      set(ours FALSE)
    endif()
  endif()
endif()
if(ours)
  string(REPLACE "'" "'\\''" quoted "${prefix}/varnok")
  message(STATUS "Installing: ${launcher}")
  file(MAKE_DIRECTORY "${bin}")
  file(WRITE "${launcher}" "#!/bin/sh\n${mark}\nexec '${quoted}' \"$@\"\n")
  file(CHMOD "${launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")
else()
  message(WARNING "${launcher} belongs to another program: left as it is")
endif()
