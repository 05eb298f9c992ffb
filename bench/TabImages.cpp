/*
 * Builds synthetic tablature files of several formats: for each, a head image (Head), how many
 * filler bytes follow it (FillerSize) and the metadata expected from it (Want). The legacy
 * families encode all song texts once into a single-byte encoding through Encode; TuxGuitar writes
 * UTF-16; Guitar Pro 6 makes a sector container, usually BCFZ-compressed, and Guitar Pro 7 and 8
 * make a Zip archive, both carrying a GPIF score. BuildTab chooses the builder by family.
 * BuildBrokenTab builds a valid image, clears its filler and expectations, then damages the head
 * in a way chosen by family and records the error message expected for it.
 */
#include "TabImages.h"

#include "BcfzEncoder.h"
#include "ByteBuilder.h"
#include "GpxContent.h"
#include "ZipImage.h"

#include <algorithm>

const char* FamilyExtension(Family f) {
    static const char* const names[] = {".gtp", ".gp3", ".gp4", ".gp5", ".gpx", ".ptb", ".tg", ".tef", ".gp"};
    // Indexed by Family's numeric value, so this array's order must follow the enum's.
    return names[static_cast<int>(f)];
}

namespace {

// Texts of a legacy family, encoded once for the whole file.
struct AnsiSong {
    std::string Encoding;
    std::string Title, Subtitle, Artist, Album, Words, Music, Copyright, Tabber;
};

AnsiSong Encode(Rng& rng, const SongTexts& s) {
    AnsiSong a;
    // One encoding is chosen per song and used for all eight texts.
    a.Encoding = AnsiEncodingFor(s, rng.Chance(0.05));
    auto e = [&](const std::string& t) { return EncodeAnsi(t, a.Encoding); };
    a.Title = e(s.Title), a.Subtitle = e(s.Subtitle), a.Artist = e(s.Artist), a.Album = e(s.Album);
    a.Words = e(s.Words), a.Music = e(s.Music), a.Copyright = e(s.Copyright), a.Tabber = e(s.Tabber);
    return a;
}

// ---- Guitar Pro 1 to 5 ----

int GPVersionOf(Family f) {
    // Every family other than Gp3 and Gp4 gives 5; GuitarPro sets Gtp to 1 before calling.
    return f == Family::Gp3 ? 3 : f == Family::Gp4 ? 4 : 5;
}

std::string GPVersionText(Rng& rng, Family f, int version) {
    if (f == Family::Gtp)
        return rng.Chance(0.5) ? "FICHIER GUITARE PRO v1.0" + std::to_string(rng.Between(2, 4))
                               : "FICHIER GUITAR PRO v2.2" + std::to_string(rng.Between(0, 1));
    if (version == 5)
        return rng.Chance(0.85) ? "FICHIER GUITAR PRO v5.00" : "FICHIER GUITAR PRO v5.10";
    if (version == 4)
        return rng.Chance(0.98) ? "FICHIER GUITAR PRO v4.06" : "FICHIER GUITAR PRO L4.06";
    return "FICHIER GUITAR PRO v3.00";
}

// A size, then the length byte and the text.
void GP345Block(ByteBuilder& b, const std::string& text) {
    // The size counts the length byte too: "Hi" is written as the dword 3, the byte 2, then "Hi".
    b.Dword(static_cast<uint32_t>(text.size() + 1)).ByteString(text);
}

void GP12Block(ByteBuilder& b, const std::string& text) {
    b.Byte(static_cast<uint8_t>(text.size() + 1)).ByteString(text);
}

TabImage GuitarPro(Rng& rng, Family f, const SongTexts& song) {
    TabImage img;
    const AnsiSong a = Encode(rng, song);
    // Now and then the extension does not match the generation inside.
    int version = f == Family::Gtp ? 1 : GPVersionOf(f);
    if (f == Family::Gp5 && rng.Chance(0.01))
        version = 4;
    const std::string vtext = GPVersionText(rng, f, version);
    ByteBuilder b;
    // The version text takes a 30-byte field after its length byte, so the header is 31 bytes and
    // the first text block starts at offset 31.
    b.ByteString(vtext).Fill(30 - vtext.size(), rng.Chance(0.8) ? 0 : ' ');
    Expected& w = img.Want;
    w.Encoding = a.Encoding;
    w.Title = song.Title;
    w.Artist = song.Artist;
    if (f == Family::Gtp) {
        GP12Block(b, a.Title);
        GP12Block(b, a.Artist);
        img.FillerSize = rng.Size(6000, 0.5, 1500, 60000);
    } else {
        // Files of version 5 add the words between album and music; the subtitle is written again
        // as the instructions.
        for (const std::string* t : {&a.Title, &a.Subtitle, &a.Artist, &a.Album})
            GP345Block(b, *t);
        if (version == 5)
            GP345Block(b, a.Words);
        for (const std::string* t :
             {&a.Music, &a.Copyright, &a.Tabber, &a.Subtitle}) // the last: instructions
            GP345Block(b, *t);
        // Notices are absent in 80% of files, otherwise one to three copies of the tabber's text.
        const int notices = rng.Chance(0.8) ? 0 : rng.Between(1, 3);
        b.Dword(notices);
        for (int i = 0; i < notices; ++i)
            GP345Block(b, a.Tabber);
        w.Album = song.Album;
        w.Music = song.Music;
        if (version == 5)
            w.Words = song.Words;
        // The filler's median grows with the version: 18000, 26000 or 40000 bytes.
        const double median = version == 5 ? 40000 : version == 4 ? 26000 : 18000;
        img.FillerSize = rng.Size(median, 0.7, 3000, 400000);
    }
    img.Head = b.Str();
    return img;
}

// ---- PowerTab ----

TabImage PowerTab(Rng& rng, const SongTexts& song) {
    TabImage img;
    const AnsiSong a = Encode(rng, song);
    Expected& w = img.Want;
    w.Encoding = a.Encoding;
    ByteBuilder b;
    b.Bytes("ptab");
    // Versions 1 to 3 take 20 draws out of 100 (version 3 half of them), the version 4 song 72,
    // the version 4 lesson 8.
    const uint32_t r = rng.Below(100);
    if (r < 20) { // versions 1 to 3
        const int version = r < 10 ? 3 : rng.Between(1, 2);
        const bool album = !a.Album.empty() && rng.Chance(0.9), credits = rng.Chance(0.8);
        b.Word(version).ByteString(a.Title).ByteString(a.Artist).Byte(album ? 0 : 10).ByteString(a.Album);
        b.Byte(0).ByteString(a.Music).ByteString(a.Words).ByteString(a.Copyright);
        // Only versions 1 and 2 carry the tabber here.
        if (version < 3)
            b.ByteString(a.Tabber);
        b.Word(static_cast<uint16_t>(song.Year)).Byte(credits ? 0 : 1);
        w.Title = song.Title, w.Artist = song.Artist;
        if (album)
            w.Album = song.Album, w.Year = song.Year;
        if (credits)
            w.Music = song.Music, w.Words = song.Words;
    } else if (r < 92) { // version 4 song
        b.Word(4).Byte(0).Byte(0).ByteString(a.Title).ByteString(a.Artist);
        w.Title = song.Title, w.Artist = song.Artist;
        // Release type 0 in most files; type 3 writes no album or year, so neither is expected.
        const uint32_t release = rng.Chance(0.8) ? 0 : rng.Below(4);
        b.Byte(static_cast<uint8_t>(release));
        if (release == 0)
            b.Byte(0).ByteString(a.Album).Word(static_cast<uint16_t>(song.Year)).Byte(0);
        else if (release == 1)
            b.ByteString(a.Album).Byte(1);
        else if (release == 2)
            b.ByteString(a.Album).Word(1).Word(2).Word(static_cast<uint16_t>(song.Year));
        if (release <= 2)
            w.Album = song.Album;
        if (release == 0 || release == 2)
            w.Year = song.Year;
        const bool credits = rng.Chance(0.85);
        b.Byte(credits ? 0 : 1);
        if (credits) {
            b.ByteString(a.Music).ByteString(a.Words);
            w.Music = song.Music, w.Words = song.Words;
        }
    } else { // version 4 lesson
        b.Word(4).Byte(1).ByteString(a.Title).ByteString(a.Subtitle).Word(2).Byte(1).ByteString(a.Artist);
        w.Title = song.Title, w.Artist = song.Artist;
    }
    // These closing fields follow every variant.
    b.ByteString(a.Copyright).ByteString(a.Tabber).Word(0).ByteString(a.Subtitle);
    img.Head = b.Str();
    img.FillerSize = rng.Size(20000, 0.7, 2000, 300000);
    return img;
}

// ---- TuxGuitar ----

TabImage TuxGuitar(Rng& rng, const SongTexts& song) {
    TabImage img;
    ByteBuilder b;
    const char* versions[] = {"TuxGuitar File Format - 1.0", "TuxGuitar File Format - 1.1",
                              "TuxGuitar File Format - 1.2", "TuxGuitar File Format - 1.3-SNAPSHOT"};
    // Title, artist, album, music, tabber and words are written, but only the first four are
    // expected back.
    b.Utf16String(ToUtf16(versions[rng.Below(4)]), true);
    for (const std::string* t :
         {&song.Title, &song.Artist, &song.Album, &song.Music, &song.Tabber, &song.Words})
        b.Utf16String(ToUtf16(*t), true);
    img.Head = b.Str();
    img.FillerSize = rng.Size(15000, 0.6, 2000, 200000);
    Expected& w = img.Want;
    w.Encoding = "utf16";
    w.Title = song.Title, w.Artist = song.Artist, w.Album = song.Album, w.Music = song.Music;
    return img;
}

// ---- TablEdit ----

TabImage TablEdit(Rng& rng, const SongTexts& song) {
    TabImage img;
    const AnsiSong a = Encode(rng, song);
    // Three NUL-terminated texts and nothing else.
    img.Head = a.Title + '\0' + a.Artist + '\0' + a.Tabber + '\0';
    img.FillerSize = rng.Size(10000, 0.6, 1500, 150000);
    img.Want.Encoding = a.Encoding;
    img.Want.Title = song.Title, img.Want.Artist = song.Artist;
    return img;
}

// ---- Guitar Pro 6, 7 and 8 ----

// Most scores credit words and music apart; some only as one "words and music" credit, which the
// catalogue takes for both when the other two are empty. Returns the texts as the score stores them.
SongTexts GpifCredits(Rng& rng, const SongTexts& song, Expected& w, std::string& wordsAndMusic) {
    w.Encoding = "utf8";
    w.Title = song.Title, w.Artist = song.Artist, w.Album = song.Album;
    SongTexts credited = song;
    const uint32_t credit = rng.Below(100);
    // 80% credit words and music apart; 15% give one combined credit (music, or the artist when
    // music is empty) and clear both; 5% credit the artist as words and music, keep words apart
    // and leave the expected music empty.
    if (credit < 80) {
        w.Words = song.Words, w.Music = song.Music;
    } else if (credit < 95) {
        wordsAndMusic = song.Music.empty() ? song.Artist : song.Music;
        credited.Words.clear(), credited.Music.clear();
        w.Words = w.Music = wordsAndMusic;
    } else {
        wordsAndMusic = song.Artist;
        credited.Words = w.Words = song.Words.empty() ? song.Artist : song.Words;
        credited.Music.clear();
    }
    return credited;
}

TabImage GuitarPro6(Rng& rng, const SongTexts& song) {
    TabImage img;
    std::string wordsAndMusic;
    const SongTexts credited = GpifCredits(rng, song, img.Want, wordsAndMusic);
    const std::string content = MakeGpxContent(rng, credited, wordsAndMusic);
    // About 1% of files store the container uncompressed.
    img.Head = rng.Chance(0.01) ? content : BcfzCompress(content);
    return img;
}

// A Zip archive with its entries in name order, as Guitar Pro 7 and 8 write them, nearly always with
// data descriptors: now and then a recording stored first, the style sheets (about twice the
// compressed score, so the score starts some 60% into the file), the deflated score, then the rest.
TabImage GuitarPro7(Rng& rng, const SongTexts& song) {
    TabImage img;
    std::string wordsAndMusic;
    const SongTexts credited = GpifCredits(rng, song, img.Want, wordsAndMusic);
    const std::string score =
        MakeGpifScore(rng, credited, wordsAndMusic, rng.Chance(0.6) ? "7.6.0" : "8.1.3");
    const bool descriptors = rng.Chance(0.97);
    std::vector<zipimage::Entry> entries;
    // About 5% of archives begin with a recording of random bytes, marked false, unlike the other
    // entries.
    if (rng.Chance(0.05))
        entries.push_back(
            {"Content/Assets/" + std::to_string(rng.Next() % 100000000) + ".ogg",
             zipimage::Noise(rng.Size(300000, 0.8, 20000, 1000000), static_cast<uint32_t>(rng.Next())), false,
             descriptors});
    entries.push_back({"Content/BinaryStylesheet", MakeStyleSheet(rng), true, descriptors});
    entries.push_back({"Content/LayoutConfiguration", std::string(32, '\x01'), true, descriptors});
    entries.push_back(
        {"Content/PartConfiguration", std::string("\0\0\0\x01\xff\xff\xff\xff", 8), true, descriptors});
    entries.push_back({"Content/Preferences.json", "{\"audio\":{\"master\":0.8},\"view\":{\"zoom\":100}}",
                       true, descriptors});
    // The score's XML deflates to about a fifteenth.
    const size_t sheets = rng.Size(static_cast<double>(score.size()) / 8 / rng.SizeScale, 0.5, 2000, 400000);
    entries.push_back({"Content/Stylesheets/score.gpss",
                       zipimage::Noise(sheets, static_cast<uint32_t>(rng.Next())), true, descriptors});
    entries.push_back({"Content/score.gpif", score, true, descriptors});
    entries.push_back({"VERSION", "7.0", true, descriptors});
    entries.push_back({"meta.json", "{\"Version\":\"8.1.3\",\"Platform\":\"Linux\"}", true, descriptors});
    img.Head = zipimage::Build(entries).Bytes;
    return img;
}

} // namespace

TabImage BuildTab(Rng& rng, Family f, const SongTexts& song) {
    switch (f) {
    case Family::Gtp:
    case Family::Gp3:
    case Family::Gp4:
    case Family::Gp5:
        return GuitarPro(rng, f, song);
    case Family::Ptb:
        return PowerTab(rng, song);
    case Family::Tg:
        return TuxGuitar(rng, song);
    case Family::Tef:
        return TablEdit(rng, song);
    case Family::Gpx:
        return GuitarPro6(rng, song);
    case Family::Gp7:
        return GuitarPro7(rng, song);
    }
    // Reached only for a value outside the listed families, giving an empty image.
    return {};
}

TabImage BuildBrokenTab(Rng& rng, Family f, const SongTexts& song) {
    TabImage img = BuildTab(rng, f, song);
    img.FillerSize = 0;
    img.Want = Expected{};
    const bool first = rng.Chance(0.5);
    std::string& h = img.Head;
    switch (f) {
    case Family::Gtp:
    case Family::Gp3:
    case Family::Gp4:
    case Family::Gp5:
        if (rng.Chance(0.15)) {
            h.clear(), img.Want.Error = "Cannot read BYTE";
        } else if (rng.Chance(0.3)) {
            h = "<!DOCTYPE html><html><head><title>404 Not Found</title></head></html>\n";
            img.Want.Error = "Not a GP or version unsupported";
        } else if (first || static_cast<uint8_t>(h[f == Family::Gtp ? 32 : 35]) == 0) {
            h.resize(rng.Between(5, 29)), img.Want.Error = "Cannot read GP Header";
        } else { // cut inside the title's text
            // 34 or 37 bytes keep the title's length byte and one byte of its text.
            h.resize(f == Family::Gtp ? 34 : 37);
            img.Want.Error = f == Family::Gtp ? "Cannot read GP12 block" : "Cannot read GP345 block";
        }
        break;
    case Family::Gpx:
        if (first) {
            // The start of a Zip local header with a score name in it, where a Guitar Pro 6
            // container is expected.
            h = std::string("PK\x03\x04\x14\0\0\0\x08\0", 10) + "Content/score.gpif",
            img.Want.Error = "Not a GPX";
        } else {
            // Any error is accepted for a head cut to 12 to 40 bytes.
            h.resize(std::min<size_t>(h.size(), rng.Between(12, 40))), img.Want.Error = "*";
        }
        break;
    case Family::Gp7: // cut short in a copy, or a Guitar Pro 6 file under the new extension
        if (first)
            h.resize(rng.Below(static_cast<uint32_t>(h.size())));
        else
            h = BcfzCompress("BCFS");
        img.Want.Error = "No Zip end record: not a Zip archive, or a truncated one";
        break;
    case Family::Ptb:
        if (first)
            h = std::string("RIFF\x24\x10\0\0WAVEfmt ", 16), img.Want.Error = "Not a PTB";
        else if (rng.Chance(0.8)) // cut inside the title
            h.resize((h[4] != 4 ? 6 : h[6] == 0 ? 8 : 7) + 2), img.Want.Error = "Cannot read string";
        else
            h.resize(5), img.Want.Error = "Cannot read WORD";
        break;
    case Family::Tg:
        if (first) {
            ByteBuilder b;
            b.Utf16String(u"TuxGuitar File Format - 2.0", true).Utf16String(ToUtf16(song.Title), true);
            h = b.Str(), img.Want.Error = "TG version unsupported";
        } else { // cut inside the version text
            // 20 bytes cannot hold the whole version text, which has at least 27 characters.
            h.resize(20), img.Want.Error = "Cannot read UTF16 string";
        }
        break;
    case Family::Tef:
        if (first)
            h.resize(h.find('\0') + 1), img.Want.Error = "Cannot read CHAR";
        else
            h.assign(300, '\x7f'), img.Want.Error = "String too long";
        break;
    }
    return img;
}
