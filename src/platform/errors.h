#pragma once
// Exception classes of the system. A failing command throws one of these; the
// application's handler reports it through the dialog service. EAbort is the
// silent abort: it cancels the current action without a message.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : Message(std::move(message)), utf8_(Message.toStdString()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    const QString& message() const { return Message; }
    QString Message;

private:
    std::string utf8_;
};

#define QELOR_EXCEPTION(Name, Base)                          \
    class Name : public Base {                               \
    public:                                                  \
        explicit Name(QString message) : Base(std::move(message)) {} \
    };

QELOR_EXCEPTION(EDatabaseError, Exception)
// Another user's change held the database longer than the wait allowed.
QELOR_EXCEPTION(EDatabaseBusy, EDatabaseError)
QELOR_EXCEPTION(EConvertError, Exception)
QELOR_EXCEPTION(EScriptError, Exception)
QELOR_EXCEPTION(EStreamError, Exception)
QELOR_EXCEPTION(EFilerError, EStreamError)
QELOR_EXCEPTION(EReadError, EFilerError)
QELOR_EXCEPTION(EWriteError, EFilerError)
QELOR_EXCEPTION(EClassNotFound, EFilerError)
QELOR_EXCEPTION(EInOutError, Exception)
QELOR_EXCEPTION(EInvalidGraphic, Exception)
QELOR_EXCEPTION(EParserError, Exception)
// An index outside a list: "List index out of bounds (%d)".
QELOR_EXCEPTION(EListError, Exception)
// A value outside the range of its type: "Range check error".
QELOR_EXCEPTION(ERangeError, Exception)

// The silent abort.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void Abort() { throw EAbort(); }
