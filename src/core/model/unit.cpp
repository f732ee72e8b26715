/*
 * Builds a type keyword from a kind or from text, setting the text and the kind together.
 */
#include "core/model/unit.h"

#include "core/model/unit_kinds.h"

namespace kesta {

TypeKeyword::TypeKeyword(UnitKind kind)
{
    const std::string_view keyword = Declared(kind).Keyword;
    // `Blank` and `Unknown` declare no keyword, so both give the blank default.
    if (keyword.empty()) return;
    keyword_ = keyword;
    kind_ = kind;
}

TypeKeyword::TypeKeyword(std::string_view keyword)
{
    const BoundedText<5> cut = keyword;
    if (cut.IsBlank()) return;
    keyword_ = cut;
    // Stands unless the whole word equals a declared keyword: "QUADR" is a quadrupole, "QUAD"
    // stays unknown.
    kind_ = UnitKind::Unknown;
    const std::string_view word = cut.View().substr(0, cut.View().find_last_not_of(' ') + 1);
    for (const KindDeclaration& declared : DeclaredKinds()) {
        if (!declared.Keyword.empty() && declared.Keyword == word) kind_ = declared.Kind;
    }
}

}  // namespace kesta
