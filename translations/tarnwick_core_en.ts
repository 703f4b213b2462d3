<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>DialogValues</name>
    <message>
        <source>请键入一个整数。</source>
        <translation>Please enter an integer.</translation>
    </message>
    <message>
        <source>请键入一个数。</source>
        <translation>Please enter a number.</translation>
    </message>
    <message>
        <source>“请填入一个在%1和%2之间的整数。”</source>
        <translation>Please enter an integer between %1 and %2.</translation>
    </message>
    <message>
        <source>“请填入一个在%1和%2之间的数字。”</source>
        <translation>Please enter a number between %1 and %2.</translation>
    </message>
</context>
<context>
    <name>DownloadFile</name>
    <message>
        <source>本地文件无法创建</source>
        <translation>The local file cannot be created</translation>
    </message>
    <message>
        <source>本地文件无法写入</source>
        <translation>The local file cannot be written</translation>
    </message>
    <message>
        <source>代理服务器不接受登录（用户名或密码不对，或者没有给出）</source>
        <translation>The proxy refused the login (wrong or missing user name or password)</translation>
    </message>
    <message>
        <source>文件超过 %1 MB 的上限</source>
        <translation>The file exceeds the limit of %1 MB</translation>
    </message>
    <message>
        <source>服务器回答 HTTP %1</source>
        <translation>The server answered HTTP %1</translation>
    </message>
    <message>
        <source>下载超过 %1 秒仍未完成</source>
        <translation>The download did not finish within %1 s</translation>
    </message>
    <message>
        <source>服务器 %1 秒没有送来数据</source>
        <translation>The server sent no data for %1 s</translation>
    </message>
    <message>
        <source>服务器 %1 秒没有回答</source>
        <translation>The server did not answer for %1 s</translation>
    </message>
    <message>
        <source>%1 秒内连不上服务器</source>
        <translation>Could not connect to the server within %1 s</translation>
    </message>
    <message>
        <source>重定向次数过多</source>
        <translation>Too many redirects</translation>
    </message>
    <message>
        <source>重定向到了不能下载的地址</source>
        <translation>Redirected to an address that cannot be downloaded</translation>
    </message>
    <message>
        <source>下载地址无效</source>
        <translation>Invalid download address</translation>
    </message>
    <message>
        <source>找不到服务器</source>
        <translation>Server not found</translation>
    </message>
    <message>
        <source>找不到代理服务器</source>
        <translation>Proxy server not found</translation>
    </message>
    <message>
        <source>无法连接服务器</source>
        <translation>Cannot connect to the server</translation>
    </message>
    <message>
        <source>下载已停止</source>
        <translation>Download stopped</translation>
    </message>
    <message>
        <source>下载的内容不完整</source>
        <translation>The download is incomplete</translation>
    </message>
    <message>
        <source>服务器没有正常回答</source>
        <translation>The server gave no proper answer</translation>
    </message>
    <message>
        <source>无法建立网络连接</source>
        <translation>Cannot open a network connection</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source> 已存在。
要替换它吗？</source>
        <translation> already exists.
Do you want to replace it?</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
</context>
<context>
    <name>FlashGetExport</name>
    <message>
        <source>如果要导出选中的代理，请选择“是”，要导出全部列表，请选择“否”</source>
        <translation>Choose &quot;Yes&quot; to export the selected proxies, &quot;No&quot; to export the whole list</translation>
    </message>
    <message>
        <source>请选择导出选中的代理还是全部的代理</source>
        <translation>Export selected or all proxies?</translation>
    </message>
    <message>
        <source>代理列表是空的</source>
        <translation>The proxy list is empty</translation>
    </message>
    <message>
        <source>无法完成操作</source>
        <translation>Cannot complete the operation</translation>
    </message>
    <message>
        <source>已导出 %1 个代理到 FlashGet 的代理列表。</source>
        <translation>Exported %1 proxies to the proxy list of FlashGet.</translation>
    </message>
    <message>
        <source>导出到FlashGet</source>
        <translation>Export to FlashGet</translation>
    </message>
</context>
<context>
    <name>GnomeSystemProxy</name>
    <message>
        <source>桌面的代理设置没有保存下来：设置服务（GSettings 后端 %1）不保留写入的值，浏览器和其他程序不会使用这个代理。
请在正常的桌面会话中运行本程序。</source>
        <translation>The desktop proxy settings were not saved: the settings service (GSettings backend %1) does not keep written values, so browsers and other programs will not use this proxy.
Please run this program in a normal desktop session.</translation>
    </message>
</context>
<context>
    <name>KdeSystemProxy</name>
    <message>
        <source>无法写入 KDE 的代理设置文件 %1，桌面的代理设置没有改变。</source>
        <translation>Cannot write the KDE proxy settings file %1; the desktop proxy settings were not changed.</translation>
    </message>
</context>
<context>
    <name>ListDownloader</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>文件[%1]打开失败</source>
        <translation>Cannot open the file [%1]</translation>
    </message>
    <message>
        <source>新版本Tarnwick(%1)已经发布，请去下载</source>
        <translation>A new version of Tarnwick (%1) is out, please download it</translation>
    </message>
    <message>
        <source>下载的文件不是代理数据列表文件</source>
        <translation>The downloaded file is not a proxy list file</translation>
    </message>
    <message>
        <source>文件[%1]不是代理数据列表文件</source>
        <translation>The file [%1] is not a proxy list file</translation>
    </message>
    <message>
        <source>代理服务器信息共%1条，其中
  成功加入：%2条
  重复项目：%3条
  错误项目：%4条</source>
        <translation>%1 proxy entries, of which
  added:      %2
  duplicates: %3
  errors:     %4</translation>
    </message>
    <message>
        <source>添加结果</source>
        <translation>Import result</translation>
    </message>
    <message>
        <source>文件[%1]写入失败</source>
        <translation>Cannot write the file [%1]</translation>
    </message>
    <message>
        <source>成功保存代理服务器信息共%1条</source>
        <translation>Saved %1 proxy entries</translation>
    </message>
    <message>
        <source>保存结果</source>
        <translation>Export result</translation>
    </message>
</context>
<context>
    <name>ManagerCommands</name>
    <message>
        <source>操作无效</source>
        <translation>Invalid operation</translation>
    </message>
    <message>
        <source>您没有设定一个验证网站，没办法验证的……</source>
        <translation>No verify site is set, so nothing can be verified…</translation>
    </message>
    <message>
        <source>如果要导出选中的代理，请选择“是”，要导出全部列表，请选择“否”</source>
        <translation>Choose &quot;Yes&quot; to export the selected proxies, &quot;No&quot; to export the whole list</translation>
    </message>
    <message>
        <source>请选择导出选中的代理还是全部的代理</source>
        <translation>Export selected or all proxies?</translation>
    </message>
    <message>
        <source>共选中 %1 个代理。</source>
        <translation>%1 proxies selected.</translation>
    </message>
    <message>
        <source>共选中 %1 个代理，其中 %2 个是保留代理。</source>
        <translation>%1 proxies selected, %2 of them reserved.</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)|*.TXT|所有文件 (*.*)|*.*||</source>
        <translation>Text files (*.txt)|*.TXT|All files (*.*)|*.*||</translation>
    </message>
    <message>
        <source>您确定要删除这些代理网站？
</source>
        <translation>Do you really want to delete these proxies?
</translation>
    </message>
    <message>
        <source>请确认</source>
        <translation>Please confirm</translation>
    </message>
    <message>
        <source>拖动进来的代理共%1条，其中
  成功加入：%2条
  重复项目：%3条
  错误项目：%4条</source>
        <translation>%1 proxies dropped in, of which
  added:      %2
  duplicates: %3
  errors:     %4</translation>
    </message>
    <message>
        <source>粘贴进来的代理共%1条，其中
  成功加入：%2条
  重复项目：%3条
  错误项目：%4条</source>
        <translation>%1 proxies pasted in, of which
  added:      %2
  duplicates: %3
  errors:     %4</translation>
    </message>
    <message>
        <source>添加结果</source>
        <translation>Import result</translation>
    </message>
    <message>
        <source>代理列表是空的</source>
        <translation>The proxy list is empty</translation>
    </message>
    <message>
        <source>无法完成操作</source>
        <translation>Cannot complete the operation</translation>
    </message>
    <message>
        <source>您的列表中没有一个代理数据，没什么可验证的……</source>
        <translation>Your list holds no proxy, so there is nothing to verify…</translation>
    </message>
    <message>
        <source>您没有在列表中选择要验证的代理，没什么可验证的……</source>
        <translation>No proxy is selected in the list, so there is nothing to verify…</translation>
    </message>
</context>
<context>
    <name>ProgramStart</name>
    <message>
        <source>用法：tarnwick [选项]
塔恩维克：管理公共代理服务器列表，验证代理并切换桌面的网页代理。
程序显示一个浮在其他窗口之上的小圆窗口和托盘图标：
双击小圆窗口打开代理管理器，右击打开菜单。

选项：
  -h, --help     显示这段说明并退出
  --version      显示版本并退出

Qt 的通用选项（例如 -platform xcb、-display :0）照常可用。
程序要在 X11 或 Wayland 桌面会话中运行；
不需要桌面的工作可以用 tarnwick-cli。
同一个用户只运行一个塔恩维克：再次启动时什么也不做。
退出码：0 正常结束，1 出错（例如找不到图形桌面，或无法保存设置）。
</source>
        <translation>Usage: tarnwick [options]
Tarnwick: keeps a list of public proxy servers, verifies them and switches the desktop&apos;s web proxy.
The program shows a small round window floating above the others and a tray icon:
double-click the round window to open the proxy manager, right-click it for the menu.

Options:
  -h, --help     show this help and exit
  --version      show the version and exit

Qt&apos;s common options (such as -platform xcb, -display :0) work as usual.
The program runs in an X11 or Wayland desktop session;
for work without a desktop use tarnwick-cli.
Each user runs one Tarnwick only: starting it again does nothing.
Exit status: 0 on success, 1 on an error (such as no graphical desktop, or settings that cannot be saved).
</translation>
    </message>
    <message>
        <source>塔恩维克要在 X11 或 Wayland 桌面会话中运行；不需要桌面的工作可以用 tarnwick-cli。</source>
        <translation>Tarnwick runs in an X11 or Wayland desktop session; for work without a desktop use tarnwick-cli.</translation>
    </message>
    <message>
        <source>找不到图形桌面：DISPLAY 和 WAYLAND_DISPLAY 都没有设置。</source>
        <translation>No graphical desktop: neither DISPLAY nor WAYLAND_DISPLAY is set. </translation>
    </message>
    <message>
        <source>没有设置 DISPLAY 和 WAYLAND_DISPLAY</source>
        <translation>neither DISPLAY nor WAYLAND_DISPLAY is set</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation> &quot;%1&quot;</translation>
    </message>
    <message>
        <source>无法连接图形桌面：Qt 平台插件%1无法启动（%2）。</source>
        <translation>Cannot reach the graphical desktop: the Qt platform plugin%1 could not start (%2). </translation>
    </message>
</context>
<context>
    <name>ProgramState</name>
    <message>
        <source>共验证 %1 个代理，其中 %2 个可用。</source>
        <translation>%1 proxies verified, %2 of them usable.</translation>
    </message>
    <message>
        <source>
桌面的代理已切换为 %1。</source>
        <translation>
The desktop proxy is now %1.</translation>
    </message>
    <message>
        <source>代理验证完毕</source>
        <translation>Verification finished</translation>
    </message>
    <message>
        <source>代理验证完毕，已切换代理</source>
        <translation>Verification finished, proxy switched</translation>
    </message>
</context>
<context>
    <name>ProxyListModel</name>
    <message>
        <source>此代理需要登录，用户名和密码已隐藏</source>
        <translation>This proxy needs a login; the user name and password are hidden</translation>
    </message>
    <message>
        <source>代理服务器地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>端口</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>验证状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>说明</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>验证结果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>(已验证:%d, 可用:%d, 未验证:%d)</source>
        <translation> (verified:%d, usable:%d, left:%d)</translation>
    </message>
    <message>
        <source>(代理总数:%d, 常用代理:%d)</source>
        <translation> (total:%d, favourites:%d)</translation>
    </message>
    <message>
        <source>, 使用中:%1</source>
        <translation>, in use:%1</translation>
    </message>
</context>
<context>
    <name>ProxyLoginNotice</name>
    <message>
        <source>没有桌面环境的会话</source>
        <translation>a session without a desktop</translation>
    </message>
    <message>
        <source>KDE 的代理设置（kioslaverc）没有保存用户名和密码的地方</source>
        <translation>KDE&apos;s proxy settings (kioslaverc) have no place for a user name and password</translation>
    </message>
    <message>
        <source>GNOME 的代理设置只为 HTTP 代理保存用户名和密码</source>
        <translation>GNOME&apos;s proxy settings keep a user name and password only for HTTP proxies</translation>
    </message>
    <message>
        <source>这个代理需要用户名和密码，但%1。在这个桌面（%2）上：

浏览器和其他程序使用这个代理时会自己要求输入用户名和密码，否则无法通过它上网。
本程序自己的下载照常使用这个代理的用户名和密码。

这个提示只显示一次。</source>
        <translation>This proxy needs a user name and password, but %1. On this desktop (%2):

Browsers and other programs will ask for the user name and password themselves when they use this proxy; without them they cannot go through it.
This program&apos;s own downloads use the proxy&apos;s user name and password as usual.

This notice is shown only once.</translation>
    </message>
    <message>
        <source>代理的用户名和密码</source>
        <translation>The proxy&apos;s login</translation>
    </message>
</context>
<context>
    <name>ProxyMenu</name>
    <message>
        <source>参数设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>验证全部代理</source>
        <translation>Verify all</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>不使用代理</source>
        <translation>No proxy</translation>
    </message>
    <message>
        <source>设定为保留代理</source>
        <translation>Set as reserved</translation>
    </message>
    <message>
        <source>设定为常用代理</source>
        <translation>Set as favourite</translation>
    </message>
    <message>
        <source>设定为一般代理</source>
        <translation>Set as normal</translation>
    </message>
    <message>
        <source>按验证结果排序</source>
        <translation>Sort by result</translation>
    </message>
    <message>
        <source>删除所选的代理</source>
        <translation>Delete selected</translation>
    </message>
    <message>
        <source>导出到列表文件</source>
        <translation>Export to list file</translation>
    </message>
    <message>
        <source>导出到FlashGet(导出前必须先退出FlashGet)</source>
        <translation>Export to FlashGet (quit FlashGet first)</translation>
    </message>
</context>
<context>
    <name>RegFileRegistry</name>
    <message>
        <source>塔恩维克</source>
        <translation>Tarnwick</translation>
    </message>
    <message>
        <source>是指向不存在的文件的链接</source>
        <translation>is a link to a missing file</translation>
    </message>
    <message>
        <source>无法读取塔恩维克的设置文件：
%1

本次运行将使用默认设置。为保护原文件，本次运行中的设置更改不会被保存。</source>
        <translation>Cannot read Tarnwick&apos;s settings file:
%1

This run uses the default settings. To protect the original file, setting changes made in this run will not be saved.</translation>
    </message>
    <message>
        <source>已损坏或不完整</source>
        <translation>is damaged or incomplete</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>is not a regular file</translation>
    </message>
    <message>
        <source>大于 %1 MiB 的上限</source>
        <translation>is larger than the limit of %1 MiB</translation>
    </message>
    <message>
        <source>无法读取</source>
        <translation>could not be read</translation>
    </message>
    <message>
        <source>塔恩维克的设置文件%1，且无法改名保存：
%2

本次运行将使用默认设置。为保护原文件，本次运行中的设置更改不会被保存。</source>
        <translation>Tarnwick&apos;s settings file %1 and cannot be renamed to keep it:
%2

This run uses the default settings. To protect the original file, setting changes made in this run will not be saved.</translation>
    </message>
    <message>
        <source>塔恩维克的设置文件%1，无法读取。

原文件已原样保留，改名为：
%2

本次运行将使用默认设置。</source>
        <translation>Tarnwick&apos;s settings file %1, so it cannot be used.

The original file was kept unchanged and renamed to:
%2

This run uses the default settings.</translation>
    </message>
    <message>
        <source>无法保存设置到 %1：%2
本次运行中的更改仍保留在内存中，程序会在下次保存时重试。</source>
        <translation>Cannot save the settings to %1: %2
The changes of this run are kept in memory; the program tries again at the next save.</translation>
    </message>
</context>
<context>
    <name>SingleInstanceLock</name>
    <message>
        <source>锁文件 %1 不断被替换</source>
        <translation>The lock file %1 keeps being replaced</translation>
    </message>
    <message>
        <source>无法打开锁文件 %1（%2）</source>
        <translation>Cannot open the lock file %1 (%2)</translation>
    </message>
    <message>
        <source>锁文件 %1 不是普通文件</source>
        <translation>The lock file %1 is not a regular file</translation>
    </message>
    <message>
        <source>锁文件 %1 属于其他用户</source>
        <translation>The lock file %1 belongs to another user</translation>
    </message>
    <message>
        <source>无法锁定锁文件 %1（%2）</source>
        <translation>Cannot lock the lock file %1 (%2)</translation>
    </message>
    <message>
        <source>（进程 %1）</source>
        <translation> (process %1)</translation>
    </message>
</context>
<context>
    <name>SitePasswordVault</name>
    <message>
        <source>无法读取已保存的站点密码：%1。

这些站点的密码按原样保留，验证时不发送密码。放回原来的密钥文件即可恢复；也可以在验证站点设置中重新输入密码。</source>
        <translation>Cannot read the saved site passwords: %1.

The passwords of these sites are kept as they are; verifications send no password. Putting the original key file back restores them; you can also enter the passwords again in the verify site settings.</translation>
    </message>
    <message>
        <source>无法使用站点密码的密钥文件：%1。

站点密码不以明文保存，因此这次没有保存密码。请修复或删除该文件，然后在验证站点设置中重新输入密码。</source>
        <translation>Cannot use the key file of the site passwords: %1.

Site passwords are never saved in plain text, so the password was not saved this time. Please repair or delete the file, then enter the password again in the verify site settings.</translation>
    </message>
    <message>
        <source>密钥文件 %1 是符号链接</source>
        <translation>the key file %1 is a symbolic link</translation>
    </message>
    <message>
        <source>密钥文件 %1 不存在</source>
        <translation>the key file %1 does not exist</translation>
    </message>
    <message>
        <source>密钥文件 %1 无法读取</source>
        <translation>the key file %1 cannot be read</translation>
    </message>
    <message>
        <source>密钥文件 %1 不是普通文件</source>
        <translation>the key file %1 is not a regular file</translation>
    </message>
    <message>
        <source>密钥文件 %1 不属于当前用户</source>
        <translation>the key file %1 does not belong to the current user</translation>
    </message>
    <message>
        <source>密钥文件 %1 可被其他用户读取</source>
        <translation>the key file %1 can be read by other users</translation>
    </message>
    <message>
        <source>密钥文件 %1 的大小不对</source>
        <translation>the key file %1 has the wrong size</translation>
    </message>
    <message>
        <source>无法创建密钥文件 %1</source>
        <translation>cannot create the key file %1</translation>
    </message>
    <message>
        <source>无法写入密钥文件 %1</source>
        <translation>cannot write the key file %1</translation>
    </message>
    <message>
        <source>加密库无法初始化</source>
        <translation>the encryption library cannot be initialised</translation>
    </message>
    <message>
        <source>它们无法用密钥文件 %1 解开，密钥文件可能已被删除或更换</source>
        <translation>they cannot be opened with the key file %1, which may have been deleted or replaced</translation>
    </message>
</context>
<context>
    <name>StringTable</name>
    <message>
        <source>塔恩维克</source>
        <translation>Tarnwick</translation>
    </message>
    <message>
        <source>未验证</source>
        <translation>Not verified</translation>
    </message>
    <message>
        <source>下载中发生错误</source>
        <translation>An error occurred while downloading</translation>
    </message>
    <message>
        <source>代理服务器列表</source>
        <translation>Proxy list</translation>
    </message>
    <message>
        <source>正在连接服务器...</source>
        <translation>Connecting to the server...</translation>
    </message>
    <message>
        <source>(只有代理列表中打勾的“常用代理”才会在菜单中)</source>
        <translation>(Only ticked favourites are in this menu)</translation>
    </message>
    <message>
        <source>不可用</source>
        <translation>Unavailable</translation>
    </message>
    <message>
        <source>验证中...</source>
        <translation>Verifying...</translation>
    </message>
    <message>
        <source>23版</source>
        <translation>v23</translation>
    </message>
    <message>
        <source>&lt;保留代理&gt;</source>
        <translation>&lt;Reserved&gt;</translation>
    </message>
</context>
<context>
    <name>SwitchReachNotice</name>
    <message>
        <source>要让 Chromium 或 Google Chrome 也使用代理，请关闭它们，再加上这个参数启动：
--proxy-server=&quot;主机:端口&quot;
（SOCKS 代理：--proxy-server=&quot;socks5://主机:端口&quot;）</source>
        <translation>To make Chromium or Google Chrome use the proxy too, close them and start them again with this option:
--proxy-server=&quot;host:port&quot;
(SOCKS proxy: --proxy-server=&quot;socks5://host:port&quot;)</translation>
    </message>
    <message>
        <source>没有桌面环境的会话</source>
        <translation>a session without a desktop</translation>
    </message>
    <message>
        <source>KDE 和 GNOME 的代理设置</source>
        <translation>the proxy settings of KDE and GNOME</translation>
    </message>
    <message>
        <source>GNOME 的代理设置</source>
        <translation>GNOME&apos;s proxy settings</translation>
    </message>
    <message>
        <source>代理已写入%1。在这个桌面（%2）上：

会使用这个代理：Firefox、按桌面代理设置上网的程序，以及本程序自己的下载。
不会使用这个代理：Chromium 和 Google Chrome，它们在这个桌面上只看启动时的 http_proxy 等环境变量。

</source>
        <translation>The proxy was written to %1. On this desktop (%2):

Using this proxy: Firefox, programs that follow the desktop&apos;s proxy settings, and this program&apos;s own downloads.
Not using this proxy: Chromium and Google Chrome, which on this desktop only read http_proxy and similar environment variables at their start.

</translation>
    </message>
    <message>
        <source>

这个提示只显示一次。</source>
        <translation>

This notice is shown only once.</translation>
    </message>
    <message>
        <source>这个桌面（%1）没有本程序能写入的代理设置。

会使用这个代理：只有本程序自己的下载。
不会使用这个代理：浏览器和其他所有程序。浮动图标只表示本程序记下的代理。

请在浏览器自己的设置里填写代理。</source>
        <translation>This desktop (%1) has no proxy settings this program can write.

Using this proxy: only this program&apos;s own downloads.
Not using this proxy: browsers and all other programs. The floating icon only shows the proxy this program noted.

Please enter the proxy in the browser&apos;s own settings.</translation>
    </message>
    <message>
        <source>代理切换到了哪里</source>
        <translation>Where the proxy was switched</translation>
    </message>
</context>
<context>
    <name>SystemProxy</name>
    <message>
        <source>无法完成操作</source>
        <translation>Cannot complete the operation</translation>
    </message>
    <message>
        <source>桌面的代理设置只有 HTTP、HTTPS、FTP 和 SOCKS 代理，无法使用代理“%1”，浏览器和其他程序将不使用代理。</source>
        <translation>The desktop proxy settings know only HTTP, HTTPS, FTP and SOCKS proxies and cannot use the proxy &quot;%1&quot;; browsers and other programs will use no proxy.</translation>
    </message>
</context>
<context>
    <name>SystemProxySwitcher</name>
    <message>
        <source>[%1:%2@%3]是一个无效的代理服务器项目</source>
        <translation>[%1:%2@%3] is not a valid proxy entry</translation>
    </message>
    <message>
        <source>发现错误</source>
        <translation>Error found</translation>
    </message>
</context>
<context>
    <name>VerifyEvaluation</name>
    <message>
        <source>未验证;</source>
        <translation>Not verified;</translation>
    </message>
    <message>
        <source>目的网站不支持此协议的验证;</source>
        <translation>Site cannot be verified with this protocol;</translation>
    </message>
    <message>
        <source>目的网站地址无效;</source>
        <translation>Invalid site address;</translation>
    </message>
    <message>
        <source>无法连接代理服务器;</source>
        <translation>Cannot connect to the proxy;</translation>
    </message>
    <message>
        <source>协议不可用;</source>
        <translation>Protocol unavailable;</translation>
    </message>
    <message>
        <source>无法取回目的文件;</source>
        <translation>Cannot fetch the page;</translation>
    </message>
    <message>
        <source>密码不匹配;</source>
        <translation>Password mismatch;</translation>
    </message>
    <message>
        <source>不匹配;</source>
        <translation>Mismatch;</translation>
    </message>
    <message>
        <source>证书不可信，代理可能窃看HTTPS内容;</source>
        <translation>Untrusted certificate, the proxy may read HTTPS;</translation>
    </message>
    <message>
        <source>超时;</source>
        <translation>Timeout;</translation>
    </message>
</context>
<context>
    <name>VerifyScheduler</name>
    <message>
        <source>创建验证线程中发生异常</source>
        <translation>Creating a verify thread failed</translation>
    </message>
    <message>
        <source>验证失败</source>
        <translation>Verification failed</translation>
    </message>
    <message>
        <source>验证站点都没有回应，本次验证结果没有用于删除代理、取消常用代理或切换代理。</source>
        <translation>No verify site answered: the results of this run were not used to delete proxies, untick favourites or switch the proxy.</translation>
    </message>
</context>
</TS>
