// Atoms of an X connection asked for together: every request goes out before any answer is
// awaited, so a batch costs one round trip to the server however many atoms it names. Internal to
// the X side of the Qt backend (x11.cpp, display_check.cpp).
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace tk::detail {

template <std::size_t N>
class AtomBatch {
  public:
    // Sends the requests; nothing waits for the server yet.
    AtomBatch(xcb_connection_t* connection, const std::array<std::string_view, N>& names)
        : connection_(connection) {
        for (std::size_t i = 0; i < N; ++i) {
            asked_[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()),
                                        names[i].data());
        }
    }

    AtomBatch(const AtomBatch&) = delete;
    AtomBatch& operator=(const AtomBatch&) = delete;

    xcb_connection_t* Connection() const { return connection_; }

    // The atom of the name at this place in the batch; XCB_ATOM_NONE where the server gave none.
    // The first call waits for all the answers.
    xcb_atom_t operator[](std::size_t index) {
        if (!answered_) {
            for (std::size_t i = 0; i < N; ++i) {
                xcb_intern_atom_reply_t* reply =
                    xcb_intern_atom_reply(connection_, asked_[i], nullptr);
                atoms_[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
                std::free(reply);
            }
            answered_ = true;
        }
        return atoms_[index];
    }

  private:
    xcb_connection_t* connection_;
    std::array<xcb_intern_atom_cookie_t, N> asked_{};
    std::array<xcb_atom_t, N> atoms_{};
    bool answered_ = false;
};

}  // namespace tk::detail
