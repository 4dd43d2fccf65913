// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// A window with no widgets: four texts and a log of every operation that
// changes something, in the order the field rules called them.

#include "fields.h"

#include <array>
#include <string>
#include <vector>

namespace konvert {

class FakeWindow final : public FieldWindow {
public:
    std::array<std::string, 4> texts{"0", "0", "0", "0"};
    std::vector<std::string> log;

    std::string& operator[](Field field) { return texts[static_cast<std::size_t>(field)]; }

    std::string text(Field field) const override { return texts[static_cast<std::size_t>(field)]; }
    void setText(Field field, std::string_view text) override
    {
        (*this)[field] = text;
        log.push_back("set " + name(field) + " " + std::string(text));
    }
    void setFocus(Field field) override { log.push_back("focus " + name(field)); }
    void selectAll(Field field) override { log.push_back("select " + name(field)); }
    void showMessage(std::string_view message) override { log.push_back("box " + std::string(message)); }

    static std::string name(Field field)
    {
        static const char* const names[] = {"edDekadni", "edNeoDekadni", "edBinarni", "edHex"};
        return names[static_cast<std::size_t>(field)];
    }
};

}  // namespace konvert
