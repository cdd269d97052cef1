// Reads the follower figure of a Twitch follower page and reports it to OrvelHub's session
// server every 5000 ms; -1 when the page shows no figure. Runs in its own script world.
var orvelFollowerSocket = null;
var orvelFollowerId = '';
var orvelFollowerTimer = null;

function orvelFollowerFigure() {
    try {
        var element = document.querySelector('#root main div.tw-pd-1 div.tw-align-center');
        if (!element)
            return -1;
        console.log('query_str: ' + element.textContent);
        return element.textContent;
    } catch (e) {
        return -1;
    }
}

// The live viewer figure of the same page; kept for the viewer counter, not called.
function orvelViewerFigure() {
    try {
        var element = document.querySelector('#root div main div.tw-flex div p span');
        return element ? element.textContent : -1;
    } catch (e) {
        return -1;
    }
}

function orvelReadFollowers() {
    if (orvelFollowerSocket) {
        var message = { method: 'UpdateContent', params: { id: orvelFollowerId, payload: orvelFollowerFigure() } };
        if (orvelFollowerSocket.readyState === 1)
            orvelFollowerSocket.send(JSON.stringify(message));
    }
    orvelFollowerTimer = setTimeout(orvelReadFollowers, 5000);
}

function connectChatBox(port, uuid) {
    orvelFollowerId = uuid;
    orvelFollowerSocket = new WebSocket('ws://127.0.0.1:' + port);
    orvelFollowerSocket.onopen = function () {
        if (orvelFollowerTimer !== null)
            clearTimeout(orvelFollowerTimer);
        orvelReadFollowers();
    };
    orvelFollowerSocket.onerror = function () { console.log('WEBOCKET ERROR'); };
    orvelFollowerSocket.onclose = function (event) {
        console.log('WEBOCKET CLOSED reason: ' + event.reason);
        if (orvelFollowerTimer !== null)
            clearTimeout(orvelFollowerTimer);
        orvelFollowerTimer = null;
    };
    orvelFollowerSocket.onmessage = function () { };
}
