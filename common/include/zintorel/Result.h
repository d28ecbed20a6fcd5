#pragma once

// The one result type for fallible operations across the project. An operation either yields its
// value or an Error; nothing is thrown across a library boundary.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zintorel {

// A named number that an error carries (an id, an index, a pin), kept apart from the message so that
// callers and tests can read it and the error's full structure can be rendered.
struct ErrorField {
    std::string name;
    std::int64_t value { 0 };

    bool operator==(ErrorField const&) const = default;
};

// An error value: a kind that callers can tell apart, a formatted message, and the numbers it carries.
struct Error {
    std::string kind;
    std::string message;
    std::vector<ErrorField> fields {};

    // The value of the named field, if the error carries one.
    std::optional<std::int64_t> Field(std::string_view name) const
    {
        for (auto const& field : fields) {
            if (field.name == name)
                return field.value;
        }
        return std::nullopt;
    }

    // The error's full structure on one line: its kind, its fields and its message, for example
    // `NetAlreadyDriven{NodeA:0, NodeB:2} "both nets are driven"`.
    std::string Render() const
    {
        std::string text = kind;
        text += '{';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i != 0)
                text += ", ";
            text += fields[i].name;
            text += ':';
            text += std::to_string(fields[i].value);
        }
        text += "} \"";
        text += message;
        text += '"';
        return text;
    }

    bool operator==(Error const&) const = default;
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_value(std::move(error))
    {
    }

    bool HasValue() const { return m_value.index() == 0; }
    bool HasError() const { return m_value.index() == 1; }
    explicit operator bool() const { return HasValue(); }

    T& Value() & { return std::get<0>(m_value); }
    T const& Value() const& { return std::get<0>(m_value); }
    T&& Value() && { return std::get<0>(std::move(m_value)); }
    Error const& GetError() const { return std::get<1>(m_value); }

private:
    std::variant<T, Error> m_value;
};

// The result of an operation that yields nothing but may fail.
template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool HasValue() const { return !m_error.has_value(); }
    bool HasError() const { return m_error.has_value(); }
    explicit operator bool() const { return HasValue(); }

    Error const& GetError() const { return *m_error; }

private:
    std::optional<Error> m_error;
};

using Status = Result<void>;

} // namespace zintorel

// Returns from the enclosing function with the error of a fallible expression, when it failed. The
// enclosing function returns a Result or a Status; the expression is evaluated once.
#define ZINTOREL_RETURN_IF_ERROR(expression)                                   \
    do {                                                                       \
        if (auto&& zintorelResult_ = (expression); zintorelResult_.HasError()) \
            return zintorelResult_.GetError();                                 \
    } while (false)
