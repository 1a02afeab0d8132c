#pragma once

#include <stdexcept>
#include <string>

// Every failure the program raises itself, under one root. Each message is written to
// be shown to the user as it is.
namespace bv {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A user action was refused.
class ValueError : public Error {
public:
    using Error::Error;
};

// A stored document or file could not be read or written.
class IoError : public Error {
public:
    using Error::Error;
};

// A document past MAX_DOCUMENT_BYTES: the operation is refused and the file left as it is.
class DocumentTooLargeError : public IoError {
public:
    using IoError::IoError;
};

// A transport failure or an HTTP status from 400 to 599, with a readable description.
class HttpError : public Error {
public:
    using Error::Error;
};

// A workbook could not be read or written; the message names the part that failed.
class WorkbookError : public Error {
public:
    using Error::Error;
};

// A backup archive could not be inspected or restored.
class BackupError : public ValueError {
public:
    using ValueError::ValueError;
};

// The one failure kind of the update check.
class UpdateError : public Error {
public:
    using Error::Error;
};

// The draw-range service could not be asked, or answered in a shape other than the
// known one; the message says which.
class DrawRangeError : public Error {
public:
    using Error::Error;
};

}  // namespace bv
