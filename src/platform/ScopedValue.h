#pragma once
// Sets a variable for the length of a scope and gives it back its value when the scope ends,
// on every path (a flag of the reader or the writer while one item or sequence is handled).
template <typename T>
class ScopedValue {
public:
    ScopedValue(T& target, T value) : m_rTarget(target), m_Saved(target) { m_rTarget = value; }
    ~ScopedValue() { m_rTarget = m_Saved; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_rTarget;
    T m_Saved;
};
