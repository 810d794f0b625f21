#pragma once
#include "framework/statics/Data.h"

#include <string>

namespace Kestrune::Statics {

/// One localised text, found by `key`, in ten languages. `id_` (Indonesian) has a
/// trailing underscore because `id` is the row id.
class Locale : public Data {
public:
    std::string en;
    std::string ja;
    std::string ko;
    std::string zh_simp;
    std::string zh_trad;
    std::string de;
    std::string fr;
    std::string es;
    std::string th;
    std::string id_;
};
BOOST_DESCRIBE_STRUCT(Locale, (Data), (en, ja, ko, zh_simp, zh_trad, de, fr, es, th, id_))

} // namespace Kestrune::Statics
