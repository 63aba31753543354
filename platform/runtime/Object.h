#pragma once
// Base of everything the runtime can destroy (entities and components), and Weak<T>, the reference that
// turns into null once its target is destroyed. Plain pointers are fine for references whose lifetime is
// obvious; Weak<T> is for the ones that may outlive their target (a singleton's instance, a room's door).

#include <memory>

namespace mh {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // True from the moment Destroy was asked for: the object still exists until the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class World;
    template <class T>
    friend class Weak;
    struct Life {
        bool alive = true;
    };
    const std::shared_ptr<Life>& LifeToken() const;

    mutable std::shared_ptr<Life> life_;
    bool destroyRequested_ = false;

protected:
    void MarkDestroyRequested() { destroyRequested_ = true; }
};

// A non-owning reference that reads as null once the object is destroyed (or asked to be).
template <class T>
class Weak {
public:
    Weak() = default;
    Weak(T* object) { Reset(object); }  // NOLINT: converting on purpose, like a pointer
    Weak& operator=(T* object) {
        Reset(object);
        return *this;
    }

    T* Get() const { return life_ && life_->alive && !ptr_->IsDestroyRequested() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

private:
    void Reset(T* object) {
        ptr_ = object;
        life_ = object ? static_cast<const Object*>(object)->LifeToken() : nullptr;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<Object::Life> life_;
};

}  // namespace mh
