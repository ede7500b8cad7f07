// The ten-bucket store of global macro variables.
#include "engine/runtime/globals.h"

#include <algorithm>
#include <new>

#include "common/alloc_fault.h"
#include "common/short_string.h"
#include "engine/runtime/macro_file.h"
#include "engine/settings/engine_values.h"

namespace kov::runtime {

namespace {

// Keeps the global macro variables in ten linked lists, chosen by the first character of the
// upper-cased name; an integer and a string of the same name are separate records. Setting 0 or an
// empty string removes a record, and looking up a missing name gives one shared empty record. New
// and changed records go to the head of their list. First and Next walk the lists with a cursor,
// which must be moved on whenever its record is deleted or changes place.
constexpr std::uint16_t kNoMemory = 1002;

} // namespace

GlobalStore::GlobalStore(AddressSpace& addresses) : addresses_(addresses)
{
    empty_.strValue = NewTextString(0);
    empty_.strAddress = addresses_.Register(empty_.strValue.get(), 4, RegionKind::LongString);
}

GlobalStore::~GlobalStore()
{
    for (GlobalRecord*& head : buckets_) {
        while (head != nullptr) {
            GlobalRecord* r = head;
            head = r->next;
            // The address is given up before the record is deleted, so that it never leads to
            // freed text.
            addresses_.Unregister(r->strAddress);
            delete r;
        }
    }
    addresses_.Unregister(empty_.strAddress);
}

// The result is 0 to 9, six characters to a bucket from "!" on: "a" counts as "A", 65, and (65 -
// 33) / 6 is 5; "Z", 90, gives 9. Characters above "Z", such as "_", join bucket 9.
int GlobalStore::BucketOf(char ch)
{
    const auto c = static_cast<unsigned char>(AsciiUpper(ch));
    if (c <= 32) {
        return 0;
    }
    if (c > 90) {
        return 9;
    }
    return (c - 33) / 6;
}

// Names are cut to kGlobalNameMax, so two that differ only beyond that length are the same global.
GlobalStore::Key::Key(std::string_view name) : size(std::min(name.size(), kGlobalNameMax))
{
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = AsciiUpper(name[i]);
    }
}

GlobalRecord* GlobalStore::Lookup(const Key& key, GlobalType type)
{
    if (key.Empty()) {
        return nullptr;
    }
    const std::string_view k = key.View();
    for (GlobalRecord* r = buckets_[BucketOf(k[0])]; r != nullptr; r = r->next) {
        if (r->type == type && r->name == k) {
            return r;
        }
    }
    return nullptr;
}

// The reference lasts only as long as the record: SetStr on the same name deletes it, even when a
// new value follows.
const GlobalRecord& GlobalStore::Find(std::string_view name, GlobalType type)
{
    GlobalRecord* r = Lookup(Key(name), type);
    return r != nullptr ? *r : empty_;
}

void GlobalStore::Add(const Key& key, GlobalType type, std::int32_t i, std::string_view s)
{
    // A global that finds no memory is not made; the macro sees ERROR_LEVEL 1002.
    GlobalRecord* r = nullptr;
    try {
        CheckAllocation();
        r = new GlobalRecord;
        r->type = type;
        r->name = key.View();
        r->intValue = i;
        if (type == GlobalType::Str) {
            r->strValue = NewTextString(static_cast<std::uint16_t>(s.size()));
            // A null result is turned into the exception, so that both kinds of failure end in the
            // one handler below.
            if (r->strValue == nullptr) {
                throw std::bad_alloc();
            }
            r->strValue->Assign(s);
            r->strAddress = addresses_.Register(r->strValue.get(), BlockSize(*r->strValue),
                                                RegionKind::LongString);
        }
    } catch (const std::bad_alloc&) {
        // The record is not linked yet, so deleting it leaves the lists as they were; r is still
        // null if the failure came before it was made.
        delete r;
        Values().errorLevel = kNoMemory;
        return;
    }
    GlobalRecord*& head = buckets_[BucketOf(key.text[0])];
    r->next = head;
    head = r;
}

void GlobalStore::Delete(std::string_view name, GlobalType type)
{
    Delete(Key(name), type);
}

void GlobalStore::Delete(const Key& key, GlobalType type)
{
    if (key.Empty()) {
        return;
    }
    const std::string_view k = key.View();
    // link points at the pointer that leads to the record, so the head and later records are
    // unlinked the same way.
    GlobalRecord** link = &buckets_[BucketOf(k[0])];
    while (*link != nullptr) {
        GlobalRecord* r = *link;
        if (r->type == type && r->name == k) {
            *link = r->next;
            // Next would otherwise read a deleted record.
            if (cursor_ == r) {
                cursor_ = r->next;
            }
            addresses_.Unregister(r->strAddress);
            delete r;
            return;
        }
        link = &r->next;
    }
}

void GlobalStore::SetInt(std::string_view name, std::int32_t value)
{
    const Key key(name);
    if (key.Empty()) {
        return;
    }
    if (value == 0) {
        Delete(key, GlobalType::Int);
        return;
    }
    // An existing record is reused: it leaves its place and goes to the head of its bucket,
    // which is where deleting it and adding a new one would put the value.
    GlobalRecord*& head = buckets_[BucketOf(key.text[0])];
    for (GlobalRecord** link = &head; *link != nullptr; link = &(*link)->next) {
        GlobalRecord* r = *link;
        if (r->type == GlobalType::Int && r->name == key.View()) {
            // With A, B, C in the bucket and the cursor at B, changing B gives B, A, C. The cursor
            // goes on to C; left at B, the walk would return A a second time.
            if (cursor_ == r) {
                cursor_ = r->next;
            }
            *link = r->next;
            r->intValue = value;
            r->next = head;
            head = r;
            return;
        }
    }
    Add(key, GlobalType::Int, value, {});
}

void GlobalStore::SetStr(std::string_view name, std::string_view value)
{
    const Key key(name);
    if (key.Empty()) {
        return;
    }
    Delete(key, GlobalType::Str);
    if (!value.empty()) {
        Add(key, GlobalType::Str, 0, value.substr(0, kMaxString));
    }
}

// Unlike SetStr, this keeps an empty value and leaves an older record of the name in place;
// lookups find the new one first, and deleting it uncovers the older.
void GlobalStore::CreateStr(std::string_view name, std::string_view value)
{
    const Key key(name);
    if (key.Empty()) {
        return;
    }
    Add(key, GlobalType::Str, 0, value.substr(0, kMaxString));
}

std::string GlobalStore::First(GlobalType& type)
{
    cursorBucket_ = 0;
    cursor_ = buckets_[0];
    return Next(type);
}

// The cursor stands on the record to return next, so the one just returned may be deleted between
// calls. An empty name marks the end, since no record has one; type is then left unchanged.
std::string GlobalStore::Next(GlobalType& type)
{
    while (cursor_ == nullptr && cursorBucket_ < 9) {
        cursor_ = buckets_[++cursorBucket_];
    }
    if (cursor_ == nullptr) {
        cursorBucket_ = 10;
        return {};
    }
    type = cursor_->type;
    std::string name = cursor_->name;
    cursor_ = cursor_->next;
    return name;
}

} // namespace kov::runtime
