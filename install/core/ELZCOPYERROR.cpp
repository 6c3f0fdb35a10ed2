/*
 * Fixes the exception's text at construction, so throwing code supplies none.
 */
#include "install/core/ELZCOPYERROR.h"

namespace install {

ELZCOPYERROR::ELZCOPYERROR()
    : std::runtime_error("ERROR USING LZCOPY")
{
}

} // namespace install
