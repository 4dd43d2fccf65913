#include "fields.h"

#include "conversions.h"

#include <array>

namespace konvert {
namespace {

struct Rewrite {
    Field field;
    std::string (*render)(Word);
};

struct FieldRule {
    Reading (*read)(std::string_view);
    bool announcesOverflow;
    std::array<Rewrite, 3> rewrites;  // in the order they are written
};

constexpr FieldRule ruleFor(Field field)
{
    switch (field) {
    case Field::Dekadni:
        return {readSigned, true,
                {{{Field::NeoDekadni, renderUnsigned}, {Field::Binarni, renderBinary}, {Field::Hex, renderHex}}}};
    case Field::NeoDekadni:
        return {readUnsigned, false,
                {{{Field::Dekadni, renderSigned}, {Field::Binarni, renderBinary}, {Field::Hex, renderHex}}}};
    case Field::Binarni:
        return {readBinary, false,
                {{{Field::NeoDekadni, renderUnsigned}, {Field::Dekadni, renderSigned}, {Field::Hex, renderHex}}}};
    case Field::Hex:
        break;
    }
    return {readHex, false,
            {{{Field::NeoDekadni, renderUnsigned}, {Field::Dekadni, renderSigned}, {Field::Binarni, renderBinary}}}};
}

}  // namespace

void leaveField(FieldWindow& window, Field field)
{
    const FieldRule rule = ruleFor(field);
    const Reading word = rule.read(window.text(field));
    if (!word) {
        // The box comes first: focus and selection are set once it is gone.
        if (rule.announcesOverflow)
            window.showMessage(overflowMessage);
        window.setFocus(field);
        window.selectAll(field);
        return;
    }
    for (const Rewrite& rewrite : rule.rewrites)
        window.setText(rewrite.field, rewrite.render(*word));
}

bool acceptsKey(Field field, char32_t key)
{
    if (key == U'\b')
        return true;
    const bool digit = key >= U'0' && key <= U'9';
    switch (field) {
    case Field::Dekadni:
        return digit || key == U'+' || key == U'-';
    case Field::NeoDekadni:
        return digit;
    case Field::Binarni:
        return key == U'0' || key == U'1';
    case Field::Hex:
        return digit || (key >= U'A' && key <= U'F') || (key >= U'a' && key <= U'f');
    }
    return false;
}

}  // namespace konvert
