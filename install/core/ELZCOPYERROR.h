#pragma once

#include <stdexcept>

namespace install {

// The installer's exception for a failed expansion; its message is always "ERROR USING LZCOPY".
class ELZCOPYERROR final : public std::runtime_error
{
public:
    ELZCOPYERROR();
};

} // namespace install
