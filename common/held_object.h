#pragma once
// NBHeld<T>: an object that a message, a cell or a record holds, either owned
// (deleted with the holder) or borrowed (someone else keeps it alive, as a
// server's cache does for the lists a response lends). Ownership goes with
// the holder, so no flag read at destruction can get it wrong.
//
//     NBHeld<CNBLookup> lookup;
//     lookup.Lend(&cachedLookup);              // a server-filled response
//     lookup.Make();                           // a reader: a new owned object

#include <memory>
#include <utility>

template <class T>
class NBHeld {
public:
    NBHeld() = default;
    explicit NBHeld(std::unique_ptr<T> owned) { Own(std::move(owned)); }
    explicit NBHeld(const T* borrowed) : m_pObject(borrowed) {}
    NBHeld(NBHeld&& other) noexcept
        : m_pOwned(std::move(other.m_pOwned)), m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    NBHeld& operator=(NBHeld&& other) noexcept {
        m_pOwned = std::move(other.m_pOwned);
        m_pObject = std::exchange(other.m_pObject, nullptr);
        return *this;
    }
    NBHeld(const NBHeld&) = delete;
    NBHeld& operator=(const NBHeld&) = delete;

    // The holder deletes it; null empties the holder.
    T* Own(std::unique_ptr<T> owned) {
        m_pOwned = std::move(owned);
        m_pObject = m_pOwned.get();
        return m_pOwned.get();
    }
    // A new owned object of T or of a class derived from it.
    template <class U = T, class... Args>
    U& Make(Args&&... args) {
        auto made = std::make_unique<U>(std::forward<Args>(args)...);
        U& object = *made;
        Own(std::move(made));
        return object;
    }
    // Points at an object the holder must not delete.
    void Lend(const T* borrowed) {
        m_pOwned.reset();
        m_pObject = borrowed;
    }
    void Reset() { Lend(nullptr); }

    const T* Get() const { return m_pObject; }
    const T* operator->() const { return m_pObject; }
    // The object when it is owned; null when borrowed or empty.
    T* GetOwned() const { return m_pOwned.get(); }
    bool IsHeld() const { return m_pObject != nullptr; }
    bool IsOwned() const { return m_pOwned != nullptr; }
    explicit operator bool() const { return IsHeld(); }
    // Hands over an owned object and empties the holder; null (and the
    // holder unchanged) when the object is borrowed.
    std::unique_ptr<T> Release() {
        if (!m_pOwned) {
            return nullptr;
        }
        m_pObject = nullptr;
        return std::move(m_pOwned);
    }

private:
    std::unique_ptr<T> m_pOwned;
    const T* m_pObject = nullptr;
};
