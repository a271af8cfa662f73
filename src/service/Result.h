#pragma once

#include "service/APIError.h"

#include <utility>
#include <variant>

// A value or the APIError that kept it from being had.
template <typename T> class Result {
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(APIError error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const APIError& error() const { return std::get<1>(m_v); }
    // Ended on our side before any answer came: neither a value nor a failure to show.
    bool cancelled() const { return !ok() && error().kind() == APIError::Kind::cancelled; }

private:
    std::variant<T, APIError> m_v;
};
