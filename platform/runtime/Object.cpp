/*
 * Lets Weak references notice an object's death through a token created on demand.
 */
#include "platform/runtime/Object.h"

namespace mh {

Object::~Object() {
    if (life_) life_->alive = false;
}

const std::shared_ptr<Object::Life>& Object::LifeToken() const {
    if (!life_) life_ = std::make_shared<Life>();
    return life_;
}

}  // namespace mh
