/*
 * Gives a shop row its short name, its badge and a price colour that follows the balance. Setup
 * runs when the row is enabled or started, whichever first finds a detail on the DetailListItem
 * beside it; until then the row is left alone. The reference to that item doubles as the mark that
 * setup is done. After that a late update compares balance and price each frame and recolours the
 * price text when the answer changes.
 */
#include "Velmora/Presenter/GUI/ShopRowLook.h"

#include "Velmora/Presenter/Detail.h"
#include "Velmora/Presenter/GUI/DetailListItem.h"
#include "Velmora/Systems/Economy.h"

#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Velmora::Presenter::GUI {

namespace {
Engine::TypeRegistration<ShopRowLook, Engine::Component> registration;

// Splits at separators, before each capital and where digits follow a non-digit: "SeatRound12"
// gives "Seat", "Round", "12". A run of capitals falls apart into single letters.
std::vector<std::string> CamelWords(const std::string& name) {
    std::vector<std::string> words;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '_' || c == ' ' || c == '-') {
            words.emplace_back();
            continue;
        }
        const bool startsWord =
            std::isupper(u) || (std::isdigit(u) && !words.empty() && !words.back().empty() &&
                                !std::isdigit(static_cast<unsigned char>(words.back().back())));
        if (words.empty() || startsWord) words.emplace_back();
        words.back() += c;
    }
    // A separator followed by a capital, as in "Seat_Round", opens two words and leaves the first
    // one empty.
    std::erase_if(words, [](const std::string& w) { return w.empty(); });
    return words;
}

bool IsGroupWord(std::string word) {
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const groupWords[] = {"backrest", "backrests", "seat",     "seats", "pillow",
                                             "pillows",  "armrest",   "armrests", "arm",   "arms",
                                             "leg",      "legs",      "side",     "sides", "chair"};
    return std::any_of(std::begin(groupWords), std::end(groupWords),
                       [&](const char* g) { return word == g; });
}
} // namespace

void ShopRowLook::Describe(Engine::TypeBuilder<ShopRowLook>& type) {
    type.Field("nameText", &ShopRowLook::nameText)
        .Field("currentBadge", &ShopRowLook::currentBadge)
        .Field("unaffordablePriceColor", &ShopRowLook::unaffordablePriceColor);
}

std::string ShopRowLook::ShortName(const Detail& detail) {
    const Engine::Sprite* icon = detail.RelatedSprite().Get();
    return ShortName(detail.GetSceneObject().Name(), icon ? icon->Name() : std::string());
}

std::string ShopRowLook::ShortName(const std::string& detailName, const std::string& iconName) {
    if (iconName == "StopIcon") return "None";
    std::vector<std::string> words = CamelWords(detailName);
    // Compares the whole first word, so "NoPillows" matches but "Normal" does not.
    if (!words.empty() && words.front() == "No") return "None";
    std::vector<std::string> kept;
    std::copy_if(words.begin(), words.end(), std::back_inserter(kept),
                 [](const std::string& w) { return !IsGroupWord(w); });
    // A name made of group words alone, such as "Seat", would end up blank, so it keeps all its
    // words.
    if (kept.empty()) kept = words;
    std::string name;
    for (const std::string& word : kept)
        name += (name.empty() ? "" : " ") + word;
    return name;
}

bool ShopRowLook::Started() const {
    return static_cast<bool>(_item);
}

void ShopRowLook::OnEnable() {
    // Shown by a tap mid-frame, before the next start pass: finished for the frame that shows it.
    Prepare();
}

void ShopRowLook::OnStart() {
    Prepare();
}

// Safe to call repeatedly: without a detail it changes nothing and can be tried again, and once
// _item is set it returns at once.
void ShopRowLook::Prepare() {
    if (_item) return;
    DetailListItem* item = GetComponent<DetailListItem>();
    Detail* detail = item ? item->RelatedDetail() : nullptr;
    if (!detail) return; // a row not yet given its detail
    _item = item;
    if (Engine::Text* name = nameText.Get()) name->text = detail ? ShortName(*detail) : "";
    if (Engine::SceneObject* badge = currentBadge.Get()) badge->SetActive(detail && detail->Init());
    // The authored colour has to be read before RefreshPrice, which may overwrite it with the grey
    // one.
    if (item && item->text) _priceColor = item->text->color;
    RefreshPrice();
}

void ShopRowLook::OnLateUpdate() {
    RefreshPrice();
}

void ShopRowLook::RefreshPrice() {
    DetailListItem* item = _item.Get();
    Detail* detail = item ? item->RelatedDetail() : nullptr;
    Engine::Text* price = item ? item->text.Get() : nullptr;
    if (!detail || !price) return;
    // A balance equal to the price still counts as affordable: with 30 a price of 30 keeps its
    // colour, with 29 it greys. Purchased details and those the chair came with are not greyed.
    const bool greyed =
        !detail->Init() && !detail->Purchased() && Systems::Economy::Instance().Balance() < detail->Price();
    if (greyed != _greyed) price->color = greyed ? unaffordablePriceColor : _priceColor;
    _greyed = greyed;
}

} // namespace Velmora::Presenter::GUI
