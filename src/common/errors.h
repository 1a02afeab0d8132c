#pragma once

#include <stdexcept>
#include <string>

namespace bv {

// A user action was refused; the message is shown to the user unchanged.
class ValueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stored document or file could not be read or written.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace bv
