#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class HttpClient;

// One item of the scanner's lists: a picture, a background picture or a linked page.
struct clsImage
{
    QString ImageName;    // the text after the address's last "/"; empty for a linked page
    QString ImageAddress; // the absolute address
};

// The web page scanner: fetches one page over HTTP and reads from its HTML the pictures, the
// background pictures and the pages it leads on to (a redirection, a refresh tag, the frames
// of a frameset), with the page's colours and font. GetImageList starts a scan and returns
// at once; the scan ends with exactly one of ListReady and NoContent, or with neither when
// the page could not be fetched. Only the latest GetImageList is ever scanned.
//
// Only http and https addresses enter the lists, so nothing found on a page can make a
// template or a picture point at a script, inline data or a file of this computer.
class clsImages : public QObject
{
    Q_OBJECT

public:
    explicit clsImages(QObject *parent = nullptr);
    ~clsImages() override;

    QString BackgroundPicture;
    QString BackgroundColor;
    QString AccentColor;
    QString TextColor;
    QString LinkColor;
    QString FontName;
    QString URL;

    // The lists, each addressed from 1; an address stands once in a list, letter case ignored.
    // An add answers the new item, or nullptr when the address was listed already; an item
    // answered stays valid until its list changes.
    const clsImage *Add(const QString &p_sImageName, const QString &p_sImageAddress);
    const clsImage *BackgroundAdd(const QString &p_sImageName, const QString &p_sImageAddress);
    const clsImage *PageAdd(const QString &p_sPageAddress);
    qint32 Count() const { return qint32(m_pictures.items.size()); }
    qint32 BackgroundCount() const { return qint32(m_backgrounds.items.size()); }
    qint32 PageCount() const { return qint32(m_pages.items.size()); }
    bool IsLoaded(const QString &p_sImageAddress) const { return m_pictures.has(p_sImageAddress); }
    bool BackgroundIsLoaded(const QString &p_sImageAddress) const { return m_backgrounds.has(p_sImageAddress); }
    bool PageIsLoaded(const QString &p_sPageAddress) const { return m_pages.has(p_sPageAddress); }
    // nullptr for a position without an item.
    const clsImage *Item(qint32 p_vIndex) const { return m_pictures.at(p_vIndex); }
    const clsImage *BackgroundItem(qint32 p_vIndex) const { return m_backgrounds.at(p_vIndex); }
    const clsImage *PageItem(qint32 p_vIndex) const { return m_pages.at(p_vIndex); }
    // A position without an item is passed over.
    void Delete(qint32 p_vIndex);
    void Clear();

    // Empties the look fields, remembers the address and starts fetching it; a fetch still
    // under way is dropped unscanned.
    void GetImageList(const QString &p_sURL);

    // The most of a page that is read; the rest is not scanned.
    static constexpr qint64 MaxPageBytes = 2 * 1024 * 1024;

Q_SIGNALS:
    void ListReady();
    void NoContent(const QString &p_sResponse);

private:
    struct List {
        QList<clsImage> items;
        QSet<QString> keys; // lower-case addresses, for the duplicate test
        bool has(const QString &address) const { return keys.contains(address.toLower()); }
        const clsImage *at(qint32 index) const;
        const clsImage *add(const QString &name, const QString &address);
        void removeAt(qint32 index);
        void clear();
    };

    void m_oHTTP_Done(int method, int errorCode);
    void scan(int method);
    void readRefresh(QString &page);
    void readFrames(QString &page);
    void readBody(QString &page);
    void dropClient();

    std::unique_ptr<HttpClient> m_oHTTP;
    List m_pictures;
    List m_backgrounds;
    List m_pages;
};
