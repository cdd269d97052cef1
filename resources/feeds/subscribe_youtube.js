// Reads the channel page's subscriber count and reports it to OrvelHub's session server
// every 5000 ms. Runs in its own script world: the page's scripts never see the session id.
var orvelSubscribeSocket = null;
var orvelSubscribeId = '';

function orvelSubscriberCount() {
    var element = document.querySelector('#subscriber-count');
    // Sent as the page shows it ("1.2K subscribers"); "0" when the page has no count.
    return element ? element.innerText : '0';
}

function orvelReportSubscribers() {
    var count = orvelSubscriberCount();
    if (count !== '' && orvelSubscribeSocket && orvelSubscribeSocket.readyState === 1) {
        orvelSubscribeSocket.send(
            JSON.stringify({ method: 'UpdateContent', params: { id: orvelSubscribeId, payload: count } }));
    }
    setTimeout(orvelReportSubscribers, 5000);
}

function connectOrvel(port, id) {
    orvelSubscribeId = id;
    // The address the session server holds: a name would be tried on IPv6 first, where another
    // program may hold the same port.
    orvelSubscribeSocket = new WebSocket('ws://127.0.0.1:' + port);
    orvelSubscribeSocket.onopen = function () { orvelReportSubscribers(); };
    orvelSubscribeSocket.onerror = function () { console.log('WEBSOCKET ERROR'); };
    orvelSubscribeSocket.onclose = function (event) { console.log('WEBSOCKET CLOSED reason: ' + event.reason); };
    orvelSubscribeSocket.onmessage = function () { };
}
