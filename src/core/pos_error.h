#pragma once
// A failure that reaches the caller: a database, device or value error with the number and
// description the message boxes show.
#include <QString>
#include <stdexcept>

class PosError : public std::runtime_error {
public:
    // ConnectionLost: the link went down and the work may be retried on a fresh one. CommitInDoubt:
    // the link went down during COMMIT, so whether it happened is unknown; never retry it blindly.
    enum Kind { Other = 0, Overflow, UniqueViolation, ConnectionLost, NotConnected, Device, DivideByZero, CommitInDoubt };

    PosError(long number, const QString& description, Kind kind = Other)
        : std::runtime_error(description.toStdString()), number_(number), description_(description), kind_(kind) {}

    long number() const { return number_; }
    const QString& description() const { return description_; }
    Kind kind() const { return kind_; }
    // The real cause in the cashier's words where the failing step knows it (a file or folder's
    // system error: a full disk, a folder without the right to write); "" otherwise.
    const QString& cause() const { return cause_; }
    PosError& setCause(const QString& cause)
    {
        cause_ = cause;
        return *this;
    }

private:
    long number_;
    QString description_;
    Kind kind_;
    QString cause_;
};

// The error numbers the original runtime used for value errors; callers show them as they are.
constexpr long kErrOverflow = 6;
constexpr long kErrSubscript = 9;
constexpr long kErrDivideByZero = 11;
