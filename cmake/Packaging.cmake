# The installed program: binary, desktop entry, icons, AppStream metadata, manual pages and
# Debian's documentation files; and a .deb made from them by CPack.
include(GNUInstallDirs)

install(FILES ${PROJECT_SOURCE_DIR}/data/kolvent.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/kolvent.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/kolvent-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME kolvent.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/data/invalid.kolvent.kolvent.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages and the changelog are compressed at configure time, so that cpack needs no
# target of its own built; -n keeps name and time out of the header, for reproducible packages.
set(kolvent_gz_dir ${PROJECT_BINARY_DIR}/packaging)
function(kolvent_gzip source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  get_filename_component(dir ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()
kolvent_gzip(${PROJECT_SOURCE_DIR}/data/man/Kolvent.1 ${kolvent_gz_dir}/man/Kolvent.1.gz)
kolvent_gzip(${PROJECT_SOURCE_DIR}/data/man/de/Kolvent.1 ${kolvent_gz_dir}/man/de/Kolvent.1.gz)
kolvent_gzip(${PROJECT_SOURCE_DIR}/data/changelog ${kolvent_gz_dir}/changelog.gz)
install(FILES ${kolvent_gz_dir}/man/Kolvent.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kolvent_gz_dir}/man/de/Kolvent.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${kolvent_gz_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/data/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kolvent)
install(FILES ${PROJECT_SOURCE_DIR}/data/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kolvent)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kolvent)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The project has no mail domain; the reserved .invalid one says so and still parses as a host.
set(CPACK_PACKAGE_CONTACT "Kolvent developers <kolvent@kolvent.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Batch printing, preview and PDF export of .doc/.docx documents")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kolvent collects .doc and .docx documents into a list and hands the whole\n list to LibreOffice Writer for printing, print preview or saving as PDF\n beside each source.")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The office's parts that documents need (libreoffice-math for their equations), the metric twins
# of the fonts Word documents name and the stand-ins of the commonest ones without a twin (Aptos,
# Georgia, Century Gothic, Verdana), and the hyphenation patterns of the languages most
# documents are in: without them the pages come out other than Word's.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins, qt6-translations-l10n, libreoffice-writer, libreoffice-math, libfontconfig1, fonts-crosextra-carlito, fonts-liberation2, fonts-dejavu-core, fonts-freefont-ttf, fonts-urw-base35, hyphen-de, hyphen-en-us, libstdc++6, libc6")
# qt6-wayland: the native platform of a Wayland session (without it Qt falls back to XWayland).
# Fonts for every script and emoji, the other stand-ins (a missing one leaves its font to
# fontconfig), free families that documents name (set as themselves) and more hyphenation
# patterns.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups, libreoffice-l10n-de, qt6-wayland, fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji, fonts-roboto-unhinted, fonts-anonymous-pro, fonts-clear-sans, fonts-wqy-zenhei, fonts-ipafont-mincho, fonts-ipafont-gothic, fonts-arphic-gbsn00lp, fonts-arphic-uming, fonts-nanum, fonts-unfonts-core, fonts-comic-neue, fonts-liberation-sans-narrow | fonts-liberation, fonts-lindenhill, fonts-isabella, fonts-adf-gillius, fonts-paratype, fonts-open-sans, fonts-lato, hyphen-en-gb, hyphen-fr, hyphen-it, hyphen-es")
# The package's binary is stripped; its debug information goes into kolvent-dbgsym (.ddeb).
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/RepairDbgsym.cmake)
include(CPack)
