#pragma once

#include <exception>

// A failed checked operation. It ends the event handler that met it; the
// handler's guard shows its message in the application's error box.
class Failure : public std::exception
{
public:
    enum Kind {
        IntegerOverflow,
        RangeCheck,
        ZeroDivide,
        InvalidOp,
    };

    explicit Failure(Kind kind) : m_kind(kind) {}

    Kind kind() const noexcept { return m_kind; }
    const char *what() const noexcept override;

private:
    Kind m_kind;
};
