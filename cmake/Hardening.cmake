# Every build of the programs is hardened: the stack protector, fortified libc calls and
# control-flow protection when compiling; a position-independent executable with its relocations
# read-only and bound before the program runs when linking.
#
# A packager's flags come first: a kind of flag already in CMAKE_<LANG>_FLAGS or the linker flags
# (Debian's, from dpkg-buildflags through debhelper, which also folds CPPFLAGS in) is left as given,
# so a distribution that raises a level (_FORTIFY_SOURCE=3) is not pulled back.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

function(ledgra_add_hardening)
  set(compile_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
  if(NOT compile_flags MATCHES "-f(no-)?stack-protector")
    add_compile_options(-fstack-protector-strong)
  endif()
  if(NOT compile_flags MATCHES "_FORTIFY_SOURCE")
    # glibc's checks need the optimiser, and warn in every file without it.
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
  if(NOT compile_flags MATCHES "-fcf-protection")
    add_compile_options(-fcf-protection)
  endif()
  set(link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")
  if(NOT link_flags MATCHES "-z[, ]?relro")
    add_link_options(LINKER:-z,relro)
  endif()
  if(NOT link_flags MATCHES "-z[, ]?now")
    add_link_options(LINKER:-z,now)
  endif()
endfunction()
ledgra_add_hardening()
