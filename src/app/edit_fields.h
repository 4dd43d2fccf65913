// SPDX-FileCopyrightText: 2026 The Konvert developers
// SPDX-License-Identifier: MIT

#pragma once

// The four edits of a form as the field rules see them.

#include "fields.h"

#include <array>

class TEdit;

class TEditFields final : public konvert::FieldWindow {
public:
    TEditFields(TEdit& dekadni, TEdit& neoDekadni, TEdit& binarni, TEdit& hex);

    std::string text(konvert::Field field) const override;
    void setText(konvert::Field field, std::string_view text) override;
    void setFocus(konvert::Field field) override;
    void selectAll(konvert::Field field) override;
    void showMessage(std::string_view message) override;

private:
    TEdit& edit(konvert::Field field) const { return *edits_[static_cast<std::size_t>(field)]; }

    std::array<TEdit*, 4> edits_;
};
