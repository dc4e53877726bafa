#pragma once
// CDS_Stack (last in, first out), CDS_Queue (first in, first out) and
// CDS_Priority (values with priorities, taken out by lowest or highest).
//
// Each holds script values by value in arrays it owns. A store releases the
// slot's old value and copies the new one with references; slots past the
// live elements keep what they last held until written again or cleared.
// Pop, dequeue and the finders return slots: the caller copies the value out
// before the next store can overwrite it.

#include <cstdint>

#include "Files/Code/Code_Value.h"

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const ScriptValue* value);
    ScriptValue* Pop();          // the former top's slot, or null when empty
    ScriptValue* Top() const;    // null when empty
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    // Releases every slot (stale ones included) and frees the array.
    void Clear();
    // Becomes a copy of the source, every slot up to its capacity; null clears.
    void Copy(const CDS_Stack* source);

    void Write(char** outText) const;
    bool Read(const char* text, bool legacy);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_values = nullptr;  // the top is m_values[m_count - 1]
};

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const ScriptValue* value);
    // The dequeued value's slot, or null when empty. Once the consumed prefix
    // is longer than 16 slots and longer than the live part, the live values
    // move to the front (never over the returned slot).
    ScriptValue* Dequeue();
    ScriptValue* Head() const;
    ScriptValue* Tail() const;
    bool Empty() const { return m_tail == m_head; }
    int32_t Size() const { return m_tail - m_head; }
    // Releases every slot up to the capacity; the array block stays.
    void Clear();
    void Copy(const CDS_Queue* source);

    void Write(char** outText) const;
    bool Read(const char* text, bool legacy);

    int32_t m_tail = 0;      // one past the last live value
    int32_t m_head = 0;      // the first live value
    int32_t m_capacity = 0;  // 0 <= head <= tail <= capacity
    ScriptValue* m_values = nullptr;
};

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const ScriptValue* value, const ScriptValue* priority);
    // The value slot of the entry with the lowest (highest) priority; among
    // equal priorities the first in storage order. Null when empty.
    ScriptValue* FindMin() const;
    ScriptValue* FindMax() const;
    // The priority slot of the first entry whose value compares equal, or null.
    ScriptValue* FindPriority(const ScriptValue* value) const;
    void ChangePriority(const ScriptValue* value, const ScriptValue* priority);
    // Removes the first entry whose value compares equal; the last entry moves into its place.
    void DeleteValue(const ScriptValue* value);
    // The result becomes the real 0, then (when not empty) a copy of the chosen
    // value; the entry is removed and the last entry moves into its place.
    void DeleteMin(ScriptValue* result);
    void DeleteMax(ScriptValue* result);
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    void Clear();
    void Copy(const CDS_Priority* source);

    void Write(char** outText) const;
    bool Read(const char* text, bool legacy);

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    ScriptValue* m_values = nullptr;
    int32_t m_priorityCapacity = 0;
    ScriptValue* m_priorities = nullptr;  // entry i is (m_values[i], m_priorities[i])

private:
    int32_t Choose(int32_t sign) const;
    void DeleteChosen(int32_t sign, ScriptValue* result);
    int32_t FindValue(const ScriptValue* value) const;
};
