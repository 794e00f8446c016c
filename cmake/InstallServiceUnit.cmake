# Writes the systemd unit at install time, so that its ExecStart names the program where this
# install puts it (the prefix given to cmake --install, without DESTDIR).
#   ZORA_UNIT_TEMPLATE: the unit's template; ZORA_BINDIR: the programs' folder (relative to the
#   prefix, or absolute); ZORA_UNITDIR: the unit folder under the prefix.
if(IS_ABSOLUTE "${ZORA_BINDIR}")
  set(ZORA_INSTALL_FULL_BINDIR "${ZORA_BINDIR}")
else()
  set(ZORA_INSTALL_FULL_BINDIR "${CMAKE_INSTALL_PREFIX}/${ZORA_BINDIR}")
endif()
set(unit_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${ZORA_UNITDIR}")
configure_file("${ZORA_UNIT_TEMPLATE}" "${unit_dir}/zora_first_trade.service" @ONLY)
message(STATUS "Installing: ${unit_dir}/zora_first_trade.service")
