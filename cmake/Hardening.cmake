# The hardening Debian's own build flags give every package (dpkg-buildflags): stack protector
# and checked libc calls. _FORTIFY_SOURCE needs optimisation; without it glibc warns, which
# -Werror makes fatal, so it is left out of the Debug configurations (the sanitizer build).
add_compile_options(-fstack-protector-strong
                    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
